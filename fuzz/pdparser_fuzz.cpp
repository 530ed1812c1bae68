// Feeds arbitrary captured records of 0 to 600 bytes to the message and token
// decoders. The first input byte picks the direction and where the item goes;
// the rest is the record, read in place so that any read past its end lands
// outside the fuzzer's buffer.

#include "pd/pdmessage.h"
#include "pd/pdparser.h"
#include "pd/pdparsercallbackinterface.h"
#include "pd/pdtokenparser.h"

#include <QApplication>
#include <QByteArray>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t MaxRecord = 600;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks what a listener is handed while the item is being built.
class Listener : public PDParserCallbackInterface
{
public:
    void messageParsed(PDMessage *message) override
    {
        check(message);
        check(message->m_sop >= 0 && message->m_sop <= 255);
        check(message->m_kind >= 0 && message->m_kind <= 2);
        check(message->payloadSize() >= 0 && message->payloadSize() <= 513);
        check((message->payload() == nullptr) == (message->payloadSize() == 0));
        if (message->payloadSize() > 0) {
            // Touch every payload byte so that the sanitizer sees its bounds.
            unsigned sum = 0;
            for (int i = 0; i < message->payloadSize(); ++i)
                sum += quint8(message->payload()[i]);
            check(sum <= 255u * 513u);
        }
        ++messages;
    }
    void tokenParsed(int token) override
    {
        check(token >= -128 && token <= 127);
        ++tokens;
    }

    int messages = 0;
    int tokens = 0;
};

int rowCount(const QTreeWidgetItem *item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += rowCount(item->child(i));
    return count;
}

// The application and the tree live for the whole run. They are made before
// the first input, so that their allocations do not count as that input's leak.
QApplication *application = nullptr;
QTreeWidget *tree = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A widget needs a platform, and the minimal one needs no display.
    qputenv("QT_QPA_PLATFORM", "minimal");
    application = new QApplication(*argc, *argv);
    tree = new QTreeWidget;
    tree->setColumnCount(3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;

    const uint8_t flags = data[0];
    const size_t recordSize = std::min(size - 1, MaxRecord);
    const QByteArray record = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(recordSize));
    const bool received = flags & 0x01;
    QTreeWidget *target = (flags & 0x02) ? tree : nullptr;

    Listener listener;
    PDParser parser;
    parser.setCallback(&listener);
    parser.parse(record, received);
    std::unique_ptr<QTreeWidgetItem> detached;
    QTreeWidgetItem *item = parser.createItem(target);
    check(item);
    if (!target)
        detached.reset(item);
    check(listener.messages == 1);
    // The same record decodes to the same rows on a second call.
    std::unique_ptr<QTreeWidgetItem> again(parser.createItem(nullptr));
    check(rowCount(again.get()) == rowCount(item));
    check(listener.messages == 2);

    PDTokenParser tokens;
    tokens.setCallback(&listener);
    tokens.parse(record, received);
    std::unique_ptr<QTreeWidgetItem> token(tokens.createItem(nullptr));
    check(token && token->childCount() == 0);
    check(listener.tokens == 1);

    if (target)
        target->clear();
    return 0;
}
