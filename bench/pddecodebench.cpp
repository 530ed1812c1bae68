// Power Delivery messages decoded per second into one tree widget, beside the
// same rows built as plain tree items with the same texts, so that the cost of
// decoding shows as a ratio to the cost of the tree's own rows.

#include "pd/pdparser.h"
#include "pd/pdtokenparser.h"
#include "benchsupport.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Messages = 100000;
constexpr int Rounds = 3;

struct Capture
{
    QByteArray data;
    bool received;
    bool token;
};

QByteArray record(int sop, quint16 header, const QList<quint32> &objects)
{
    QByteArray data;
    data.append(char(sop));
    data.append(char(header & 0xFF));
    data.append(char(header >> 8));
    for (quint32 object : objects) {
        for (int shift = 0; shift < 32; shift += 8)
            data.append(char((object >> shift) & 0xFF));
    }
    return data;
}

// A mix as a sink sees it on the wire: capabilities, requests, acceptances and
// GoodCRCs, identity discovery with a cable, extended status and line events.
QVector<Capture> captures()
{
    const QVector<Capture> kinds = {
        {record(0, 0x41A1, {0x0801912C, 0x0002D12C, 0x0003C12C, 0xC1A4213C}), true, false},
        {record(0, 0x0041, {}), false, false},
        {record(0, 0x1082, {0x1382592C}), false, false},
        {record(0, 0x0163, {}), true, false},
        {record(0, 0x0041, {}), false, false},
        {record(0, 0x0366, {}), true, false},
        {record(1, 0x518F, {0xFF00A041, 0x20001234, 0x00000042, 0x00010100, 0x12683A5A}), true, false},
        {record(0, 0x308F, {0xFF00A042, 0xFF010000, 0x8087FF00}), true, false},
        {record(0, 0x2084, {0x2401912C, 0xC1A4213C}), true, false},
        {QByteArray::fromHex("008CA00400C2012802"), true, false},
        {QByteArray::fromHex("0082A00500") + QByteArray::fromHex("1E02000202"), true, false},
        {QByteArray::fromHex("03"), true, true},
        {record(0, 0x208F, {0xFF002001, 0xCAFE0001}), false, false},
        {QByteArray::fromHex("01"), false, true},
    };
    QVector<Capture> all;
    all.reserve(Messages);
    for (int i = 0; i < Messages; ++i)
        all << kinds.at(i % kinds.size());
    return all;
}

double decode(const QVector<Capture> &all, QTreeWidget &tree)
{
    PDParser messages;
    PDTokenParser tokens;
    QElapsedTimer timer;
    timer.start();
    for (const Capture &capture : all) {
        PDTreeViewParserInterface &parser = capture.token ? static_cast<PDTreeViewParserInterface &>(tokens)
                                                          : static_cast<PDTreeViewParserInterface &>(messages);
        parser.parse(capture.data, capture.received);
        parser.createItem(&tree);
    }
    return perSecond(all.size(), timer.nsecsElapsed());
}

// One item of the decoded tree, in the order the decoder made it.
struct Row
{
    int depth;
    QStringList texts;
};

void collect(const QTreeWidgetItem *item, int depth, QVector<Row> &rows)
{
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column)
        texts << item->text(column);
    rows.append({depth, texts});
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), depth + 1, rows);
}

QTreeWidgetItem *plainItem(const QStringList &texts)
{
    auto *item = new QTreeWidgetItem;
    for (int column = 0; column < texts.size(); ++column)
        item->setText(column, texts.at(column));
    return item;
}

// The same items with the same texts, each appended to its parent when made,
// as the decoder does.
double plainRows(const QVector<Row> &rows, QTreeWidget &tree)
{
    QVector<QTreeWidgetItem *> parents(8, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (const Row &row : rows) {
        QTreeWidgetItem *item = plainItem(row.texts);
        if (row.depth == 0)
            tree.addTopLevelItem(item);
        else
            parents[row.depth - 1]->addChild(item);
        parents[row.depth] = item;
    }
    return perSecond(Messages, timer.nsecsElapsed());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTreeWidget tree;
    tree.setColumnCount(3);

    const QVector<Capture> all = captures();
    decode(all, tree);
    QVector<Row> rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(tree.topLevelItem(i), 0, rows);
    tree.clear();

    // Alternate the two and keep each one's best round, so that warm-up and
    // the allocator's state weigh on both alike.
    double decoded = 0.0;
    double plain = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        decoded = std::max(decoded, decode(all, tree));
        tree.clear();
        plain = std::max(plain, plainRows(rows, tree));
        tree.clear();
    }

    std::printf("%d messages, %d rows\n", Messages, int(rows.size()));
    std::printf("decoded into the tree: %.0f messages per second\n", decoded);
    std::printf("plain rows with the same texts: %.0f messages per second\n", plain);
    std::printf("decode %.0f/s, plain rows %.0f/s, ratio %.3f\n", decoded, plain, plain > 0 ? decoded / plain : 0.0);
    return 0;
}
