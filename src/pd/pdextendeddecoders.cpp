/*
 * Decodes the payload of an extended Power Delivery message into tree rows. decodeExtendedPayload
 * streams the payload little-endian into the block type that the header's message type selects,
 * then hands it to that type's decoder. Each decoder lays the block's words back out as bytes in
 * wire order and lets addPDFieldRows read its fields from one of the constexpr tables. Types
 * without a table are shown as raw 32-bit words.
 */
#include "pd/pdextendeddecoders.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"
#include "pd/pdfieldtable.h"

#include <QDataStream>
#include <QtEndian>

namespace {

// Message types, header bits 4 to 0, that have a block decoder; any other type falls through to
// the raw-word rows.
enum ExtendedType {
    SourceCapabilitiesExtended = 1,
    Status = 2,
    GetBatteryCap = 3,
    GetBatteryStatus = 4,
    BatteryCapabilities = 5,
    PpsStatus = 12,
};

// Offsets are bytes of the block, and byteBits adds bits within one byte: ("IoC", 10, 2, 2) is bit
// 2 of byte 10, block bit 82.
constexpr PDField SourceCapabilitiesFields[] = {
    PDField::bytes("VID", 0, 1).hex(0, false),
    PDField::bytes("PID", 2, 3).hex(0, false),
    PDField::bytes("XID", 4, 7).hex(0, false),
    PDField::bytes("FW. Ver", 8, 8).hex(0, false),
    PDField::bytes("HW. Ver", 9, 9).hex(0, false),
    PDField::byteBits("Volt Regulation", 10, 1, 0).bin(0, false),
    PDField::byteBits("IoC", 10, 2, 2).bin(0, false),
    PDField::bytes("Holdup Time", 11, 11).hex(0, false),
    PDField::bytes("Compliance", 12, 12).hex(0, false),
    PDField::bytes("Touch Current", 13, 13).hex(0, false),
    PDField::bytes("Peak Current1", 14, 15).bin(0, false),
    PDField::bytes("Peak Current2", 16, 17).bin(0, false),
    PDField::bytes("Peak Current3", 18, 19).bin(0, false),
    PDField::bytes("Touch Temp", 20, 20).bin(0, false),
    PDField::bytes("Source Inputs", 21, 21).bin(0, false),
    PDField::byteBits("Fixed Bat", 22, 3, 0).bin(0, false),
    PDField::byteBits("HS Bat", 22, 7, 4).bin(0, false),
    PDField::bytes("Source PDP", 23, 23).bin(0, false),
};

constexpr PDField StatusFields[] = {
    PDField::bytes("Int. Temp", 0, 0).hex(0, false),
    PDField::byteBits("Ext. Power", 1, 1, 1).hex(0, false),
    PDField::byteBits("AC/DC", 1, 2, 2).bin(0, false),
    PDField::byteBits("Bat", 1, 3, 3).hex(0, false),
    PDField::byteBits("Not Bat", 1, 4, 4).hex(0, false),
    PDField::byteBits("Fixed Bat", 2, 3, 0).hex(0, false),
    PDField::byteBits("HS Bat", 2, 7, 4).hex(0, false),
    PDField::byteBits("OCP", 3, 1, 1).hex(0, false),
    PDField::byteBits("OTP", 3, 2, 2).hex(0, false),
    PDField::byteBits("OVP", 3, 3, 3).hex(0, false),
    PDField::byteBits("CV/CF", 3, 4, 4).hex(0, false),
    PDField::byteBits("Temp Status", 4, 2, 1).hex(0, false),
};

// ("Bat Type", 8, 0, 0) is bit 0 of byte 8, the byte that decodeBatteryCapabilities stores after
// the 64-bit word.
constexpr PDField BatteryCapabilitiesFields[] = {
    PDField::bytes("VID", 0, 1).hex(4, true),
    PDField::bytes("PID", 2, 3).hex(4, true),
    PDField::bytes("Bat Cap", 4, 5).hex(0, false),
    PDField::bytes("Bat Last Cap", 6, 7).hex(0, false),
    PDField::byteBits("Bat Type", 8, 0, 0).hex(0, false),
};

// A current of 0xFF means the source does not measure it.
constexpr PDField PpsStatusFields[] = {
    PDField::bytes("Voltage", 0, 1).hex(4, true).scaled(20, "V"),
    PDField::bytes("Current", 2, 2).hex(2, true).scaledUnlessAllOnes(50, "A"),
    PDField::byteBits("PTF", 3, 2, 1).bin(2, true),
    PDField::byteBits("OMF", 3, 3, 3).bin(1, true),
};

// Each block word holds its bytes in wire order, the first least significant.
template<typename Word>
uchar *putWord(uchar *bytes, Word word)
{
    qToLittleEndian(word, bytes);
    // The returned pointer is the next free byte, which the loop and the trailing-byte stores
    // below write through.
    return bytes + sizeof(Word);
}

// One byte of a request for battery data, shown straight under the message.
void appendBatteryReference(quint8 reference, QTreeWidgetItem *parent)
{
    appendRow(parent, QStringLiteral("Bat Cap Ref"), decimal(reference));
}

} // namespace

void decodeExtendedPayload(quint16 header, quint16, const QByteArray &data, QTreeWidgetItem *parent)
{
    // A read past the end yields 0, for that value and every later one.
    QDataStream stream(data);
    stream.setByteOrder(QDataStream::LittleEndian);

    // Each case returns, so only a type without a block reaches the word rows below.
    switch (fieldBits(header, 4, 0)) {
    case SourceCapabilitiesExtended: {
        SourceCapabilitiesExtendedBlock block;
        stream >> block;
        decodeSourceCapabilitiesExtended(block, parent);
        return;
    }
    case Status: {
        StatusBlock block;
        stream >> block;
        decodeStatusDataBlock(block, parent);
        return;
    }
    case GetBatteryCap: {
        GetBatteryCapBlock block;
        stream >> block;
        appendBatteryReference(block.byte, parent);
        return;
    }
    case GetBatteryStatus: {
        GetBatteryStatusBlock block;
        stream >> block;
        appendBatteryReference(block.byte, parent);
        return;
    }
    case BatteryCapabilities: {
        BatteryCapabilitiesBlock block;
        stream >> block;
        decodeBatteryCapabilities(block, parent);
        return;
    }
    case PpsStatus: {
        PpsStatusBlock block;
        stream >> block;
        decodePpsStatus(block, parent);
        return;
    }
    default:
        break;
    }

    // Bits 14 to 12 are the data object count, so at most seven words are shown, however long the
    // payload is.
    const quint32 count = fieldBits(header, 14, 12);
    for (quint32 i = 0; i < count; ++i) {
        quint32 word = 0;
        stream >> word;
        appendRow(parent, QStringLiteral("Word %1").arg(i), toHex(word, 8, true));
    }
}

void decodeSourceCapabilitiesExtended(SourceCapabilitiesExtendedBlock block, QTreeWidgetItem *parent)
{
    uchar bytes[sizeof block.words];
    uchar *next = bytes;
    // Each element goes out as 8 bytes, least significant first, so word 0 fills bytes 0 to 7 and
    // word 1 bytes 8 to 15; the buffer is exactly the size of the words.
    for (quint64 word : block.words)
        next = putWord(next, word);
    addPDFieldRows(appendTitle(parent, QStringLiteral("Ext. Capabilites")), bytes, int(sizeof bytes),
                   SourceCapabilitiesFields);
}

void decodeStatusDataBlock(StatusBlock block, QTreeWidgetItem *parent)
{
    // The word fills bytes 0 to 3 and the trailing byte becomes byte 4, stored through the pointer
    // putWord returns.
    uchar bytes[5];
    *putWord(bytes, block.word) = block.byte;
    // Byte 4 first, then bytes 3 to 0: the block read as one 40-bit number.
    const QString value = toHex(block.byte, 2, true) + toHex(block.word, 8, false);
    addPDFieldRows(appendTitle(parent, QStringLiteral("SDB"), value), bytes, int(sizeof bytes), StatusFields);
}

void decodeBatteryCapabilities(BatteryCapabilitiesBlock block, QTreeWidgetItem *parent)
{
    // The word fills bytes 0 to 7 and the byte is byte 8; the title splits the word into two
    // 8-digit halves because toHex takes 32 bits.
    uchar bytes[9];
    *putWord(bytes, block.word) = block.byte;
    // Byte 8 first, then bytes 7 to 0: the block read as one 72-bit number.
    const QString value = toHex(block.byte, 2, false) + toHex(quint32(block.word >> 32), 8, false)
                          + toHex(quint32(block.word), 8, false);
    addPDFieldRows(appendTitle(parent, QStringLiteral("Bat Cap"), value), bytes, int(sizeof bytes),
                   BatteryCapabilitiesFields);
}

void decodePpsStatus(PpsStatusBlock block, QTreeWidgetItem *parent)
{
    uchar bytes[4];
    putWord(bytes, block.word);
    // Voltage 0x00FA reads 250 * 20 mV = 5000 mV, which formatSI writes as 5 V; a current of 0xFF
    // reads "-- A".
    addPDFieldRows(appendTitle(parent, QStringLiteral("PPS Status"), toHex(block.word, 8, true)), bytes,
                   int(sizeof bytes), PpsStatusFields);
}
