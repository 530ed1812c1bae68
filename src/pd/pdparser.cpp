/*
 * Builds the tree item for the message PDParser holds: parse() replaces the held PDMessage, and
 * createItem() adds a title row and the header rows, calls notifyMessage, then hands the payload
 * to the data-object, vendor-defined or extended decoders by message kind. Data objects are pulled
 * in order through ObjectReader, which pads past the payload's end with zeros, so the header's
 * object count alone decides how many objects are decoded.
 */
#include "pd/pdparser.h"

#include "device/util/valueformat.h"
#include "pd/pdextendeddecoders.h"
#include "pd/pdfieldrows.h"
#include "pd/pdheaderdecoders.h"
#include "pd/pdmessage.h"
#include "pd/pdnames.h"
#include "pd/pdpdodecoders.h"
#include "pd/pdrdodecoders.h"
#include "pd/pdvdodecoders.h"

#include <QTreeWidgetItem>

namespace {

// Data message types, compared with header bits 4..0.
constexpr int SourceCapabilities = 1;
constexpr int Request = 2;
constexpr int Bist = 3;
constexpr int SinkCapabilities = 4;
constexpr int BatteryStatus = 5;
constexpr int Alert = 6;
constexpr int GetCountryInfo = 7;
constexpr int VendorDefined = 15;

// Structured VDM commands, from VDM header bits 4..0; Ack is the command-type value in bits 7..6.
constexpr int DiscoverIdentity = 1;
constexpr int DiscoverSvids = 2;
constexpr int DiscoverModes = 3;
constexpr int Unstructured = 7;
constexpr quint32 Ack = 1;

// Product types from the ID header's bits 29..27.
constexpr quint32 PassiveCable = 3;
constexpr quint32 ActiveCable = 4;
constexpr quint32 AlternateModeAdapter = 5;

// Reads the payload's 32-bit data objects in order, little-endian; past the
// payload's end every object reads as 0.
class ObjectReader
{
public:
    explicit ObjectReader(const PDMessage &message)
        : m_data(reinterpret_cast<const uchar *>(message.payload()))
        , m_size(message.payloadSize())
    {
    }

    quint32 next()
    {
        quint32 value = 0;
        // Compares against m_size - 4 instead of adding to the offset; with a 6-byte payload the
        // second call sees 4 <= 2 fail and returns 0. A null payload also reads 0.
        if (m_data && m_offset <= m_size - 4)
            value = quint32(m_data[m_offset]) | quint32(m_data[m_offset + 1]) << 8
                    | quint32(m_data[m_offset + 2]) << 16 | quint32(m_data[m_offset + 3]) << 24;
        // Advances even past the end, so every later call also returns 0.
        m_offset += 4;
        return value;
    }

private:
    const uchar *m_data;
    int m_size;
    int m_offset = 0;
};

int objectCount(quint16 header)
{
    return int(fieldBits(header, 14, 12));
}

int revisionOf(quint16 header)
{
    return int(fieldBits(header, 7, 6));
}

void appendObjectRow(QTreeWidgetItem *item, const char *label, quint32 object)
{
    appendRow(item, QString::fromLatin1(label), toHex(object, 8, true));
}

} // namespace

PDParser::PDParser(PDMessage *message)
    : m_message(message)
{
}

PDParser::~PDParser()
{
    delete m_message;
}

void PDParser::parse(const QByteArray &data, bool received)
{
    // Built before the old record is deleted; a PDMessage pointer handed out earlier is invalid
    // after this.
    auto *message = new PDMessage(data, received);
    delete m_message;
    m_message = message;
}

QTreeWidgetItem *PDParser::createItem(QTreeWidget *tree)
{
    if (!m_message)
        return nullptr;
    const PDMessage &message = *m_message;
    // Type bits 4..0; the table follows the kind, so type 1 names GoodCRC for a control message
    // and Data Src Caps for a data message.
    const int type = int(fieldBits(message.m_header, 4, 0));
    const QMap<int, QString> &typeNames = message.m_kind == PDMessage::Control ? PDControlMessageNames
                                          : message.m_kind == PDMessage::Extended ? PDExtendedMessageNames
                                                                                  : PDDataMessageNames;

    auto *item = new QTreeWidgetItem;
    item->setText(0, (message.received() ? QStringLiteral("Receive ") : QStringLiteral("Send "))
                         + typeNames.value(type));
    item->setText(1, PDSopNames.value(message.m_sop));
    item->setForeground(0, message.received() ? m_receivedBrush : m_sentBrush);
    item->setForeground(1, m_sopBrush);
    // With a null tree the item is returned without being added anywhere.
    if (tree)
        tree->addTopLevelItem(item);

    // Header rows are added before notifyMessage runs and data-object rows only after it.
    decodeMessageHeader(message.m_header, message.m_sop, item);
    notifyMessage(m_message);

    // Control messages end here with just the header rows.
    if (message.m_kind == PDMessage::Data)
        decodeDataObjects(item);
    else if (message.m_kind == PDMessage::Extended)
        decodeExtended(item);
    return item;
}

void PDParser::decodeDataObjects(QTreeWidgetItem *item) const
{
    const PDMessage &message = *m_message;
    const int type = int(fieldBits(message.m_header, 4, 0));
    // Its first object is a VDM header, not a data object, so it takes its own path.
    if (type == VendorDefined) {
        decodeVendorDefined(item);
        return;
    }

    const int revision = revisionOf(message.m_header);
    const int sop = message.m_sop;
    ObjectReader reader(message);
    const int count = objectCount(message.m_header);
    for (int i = 0; i < count; ++i) {
        const quint32 object = reader.next();
        // Supply type, bits 31..30: 0 fixed, 1 battery, 2 variable, 3 augmented.
        const quint32 supply = fieldBits(object, 31, 30);
        switch (type) {
        case SourceCapabilities:
            if (supply == 0)
                decodeSourceFixedPdo(object, revision, sop, item);
            else if (supply == 1)
                decodeSourceBatteryPdo(object, revision, sop, item);
            else if (supply == 2)
                decodeSourceVariablePdo(object, revision, sop, item);
            else if (fieldBits(object, 29, 28) == 0)
                decodePpsApdo(object, revision, sop, item);
            break;
        case Request:
            // Which supply the position refers to is not known here.
            decodeFixedRdo(object, revision, sop, item);
            break;
        case SinkCapabilities:
            if (supply == 0)
                decodeSinkFixedPdo(object, revision, sop, item);
            else if (supply == 1)
                decodeSinkBatteryPdo(object, revision, sop, item);
            else if (supply == 2)
                decodeSinkVariablePdo(object, revision, sop, item);
            else
                appendObjectRow(item, "APDO", object);
            break;
        case Bist:
        case BatteryStatus:
        case Alert:
        case GetCountryInfo:
            appendObjectRow(item, "Word", object);
            break;
        default:
            break;
        }
    }
}

void PDParser::decodeVendorDefined(QTreeWidgetItem *item) const
{
    const PDMessage &message = *m_message;
    const int revision = revisionOf(message.m_header);
    const int sop = message.m_sop;
    ObjectReader reader(message);

    const quint32 vdmHeader = reader.next();
    decodeVdmHeader(vdmHeader, revision, sop, item);

    const bool structured = fieldBits(vdmHeader, 15, 15);
    // Bit 15 clear means unstructured, which always takes command 7, so the third column reads
    // Unstructured and each later object shows as a Data row.
    const int command = structured ? int(fieldBits(vdmHeader, 4, 0)) : Unstructured;
    item->setText(2, PDVdmCommandNames.value(command));
    item->setForeground(2, m_sopBrush);

    // Only an unstructured message or an acknowledged command carries data.
    if (structured && fieldBits(vdmHeader, 7, 6) != Ack)
        return;

    // SOP codes 1 and 2, named Sop' and Sop'', mark a message from a cable plug.
    const bool fromCablePlug = sop == 1 || sop == 2;
    quint32 productType = 0;
    const int count = objectCount(message.m_header);
    // Position 0 was the VDM header already read, so objects are numbered from 1 and count minus 1
    // of them are read.
    for (int position = 1; position < count; ++position) {
        const quint32 object = reader.next();
        switch (command) {
        case DiscoverIdentity:
            if (position == 1) {
                decodeIdHeaderVdo(object, revision, sop, item);
                // Positions 4 onward depend on this: with sop 1 and product type 3 they show as
                // passive cable VDOs, while sop 0 with type 3 adds no rows. Type 5 picks the AMA
                // form from any SOP.
                productType = fieldBits(object, 29, 27);
            } else if (position == 2) {
                appendObjectRow(item, "Cert", object);
            } else if (position == 3) {
                decodeProductVdo(object, revision, sop, item);
            } else if (fromCablePlug && productType == PassiveCable) {
                decodePassiveCableVdo(object, revision, sop, item);
            } else if (fromCablePlug && productType == ActiveCable) {
                decodeActiveCableVdo(object, revision, sop, item);
            } else if (productType == AlternateModeAdapter) {
                decodeAmaVdo(object, revision, sop, item);
            }
            break;
        case DiscoverSvids:
            decodeSvidVdo(object, revision, sop, item);
            break;
        case DiscoverModes:
            appendObjectRow(item, "Mode", object);
            break;
        case Unstructured:
            appendObjectRow(item, "Data", object);
            break;
        default:
            break;
        }
    }
}

void PDParser::decodeExtended(QTreeWidgetItem *item) const
{
    const PDMessage &message = *m_message;
    decodeExtendedHeader(message.m_extendedHeader, item);
    // The payload starts with the extended header's own two bytes.
    const QByteArray data = message.payloadSize() >= 2
                                ? QByteArray(message.payload() + 2, message.payloadSize() - 2)
                                : QByteArray();
    decodeExtendedPayload(message.m_header, message.m_extendedHeader, data, item);
}
