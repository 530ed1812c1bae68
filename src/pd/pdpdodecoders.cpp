/*
 * Describes each power data object form as a constexpr table of PDField entries, one per shown bit
 * range, and decodes an object by appending a title row and passing object, revision and table to
 * addPDFieldRows. Sink tables take the source entries they share as copies, so a change to a
 * shared source entry shows in both. The sop argument is left unnamed in every function here.
 */
#include "pd/pdpdodecoders.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"
#include "pd/pdfieldtable.h"

namespace {

// Bits 31..30 and 23..22 have no row here; the parser has already used bits 31..30 to pick this
// table.
constexpr PDField SourceFixedFields[] = {
    PDField("DRP", 29).decimal(),
    PDField("Suspend", 28).decimal().yesNo(),
    PDField("Unlimited", 27).decimal().yesNo(),
    PDField("UsbCom", 26).decimal().yesNo(),
    PDField("DRD", 25).decimal().yesNo(),
    PDField("Unchunked", 24).hex(0, true).yesNo().when(PDField::FromRevision3),
    PDField("PeakCurrent", 21, 20).hex(0, true),
    PDField("Voltage", 19, 10).hex(0, true).scaled(50, "V"),
    PDField("MaxCurrent", 9, 0).hex(0, true).scaled(10, "A"),
};

// Four entries, one for each value of the 2-bit field at bits 24..23.
constexpr const char *const FastRoleSwapCurrents[] = {"N/A", "Default", "1.5A@5V", "3.0@5V"};

// Bits 22..20 get no row.
constexpr PDField SinkFixedFields[] = {
    PDField("DRP", 29).decimal().yesNo(),
    PDField("Higher Cap", 28).decimal().yesNo(),
    PDField("Unlimited", 27).decimal().yesNo(),
    PDField("UsbCom", 26).decimal().yesNo(),
    PDField("DRD", 25).decimal().yesNo(),
    PDField("FRS", 24, 23).bin(0, false).named(FastRoleSwapCurrents).when(PDField::FromRevision3),
    PDField("Voltage", 19, 10).hex(0, false).scaled(50, "V"),
    PDField("OpCurrent", 9, 0).hex(0, true).scaled(10, "A"),
};

// Source and sink forms differ only in the last label.
constexpr PDField SourceVariableFields[] = {
    PDField("Variable", 31, 30).bin(0, false),
    PDField("Max Volt", 29, 20).hex(0, false).scaled(50, "V"),
    PDField("Min Volt", 19, 10).hex(0, false).scaled(50, "V"),
    PDField("Max Current", 9, 0).hex(0, false).scaled(10, "A"),
};

constexpr PDField SinkVariableFields[] = {
    SourceVariableFields[0],
    SourceVariableFields[1],
    SourceVariableFields[2],
    PDField("Op Current", 9, 0).hex(0, false).scaled(10, "A"),
};

// Bits 31..30 get a row here, unlike the fixed tables, where only the parser's supply check looks
// at them.
constexpr PDField SourceBatteryFields[] = {
    PDField("Bat. Supply", 31, 30).hex(0, false),
    PDField("Max Volt", 29, 20).hex(0, false).scaled(50, "V"),
    PDField("Min Volt", 19, 10).hex(0, false).scaled(50, "V"),
    PDField("Max Power", 9, 0).hex(0, false).scaled(250, "W"),
};

constexpr PDField SinkBatteryFields[] = {
    SourceBatteryFields[0],
    SourceBatteryFields[1],
    SourceBatteryFields[2],
    PDField("Op Power", 9, 0).hex(0, false).scaled(250, "W"),
};

// Bits 31..25, 16 and 7 get no row; the parser sends an object here only when bits 31..30 are 3
// and bits 29..28 are 0.
constexpr PDField PpsFields[] = {
    PDField("Max Volt", 24, 17).hex(2, true).scaled(100, "V"),
    PDField("Min Volt", 15, 8).hex(2, true).scaled(100, "V"),
    PDField("Max Current", 6, 0).hex(2, true).scaled(50, "A"),
};

QString objectText(quint32 object)
{
    return toHex(object, 8, true);
}

} // namespace

void decodeSourceFixedPdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    // Only four digits of minimum width here, unlike every other object title.
    addPDFieldRows(appendTitle(parent, QStringLiteral("FPDO"), toHex(object, 4, true)),
                   object, revision, SourceFixedFields);
}

// Title with the object as 8-digit hex through objectText.
void decodeSourceBatteryPdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("Battery"), objectText(object)),
                   object, revision, SourceBatteryFields);
}

void decodeSourceVariablePdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    // Unlike the other forms, the variable title carries no hex text of the object.
    addPDFieldRows(appendTitle(parent, QStringLiteral("Variable Supply")),
                   object, revision, SourceVariableFields);
}

void decodePpsApdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("PPSPDO"), objectText(object)),
                   object, revision, PpsFields);
}

void decodeSinkFixedPdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("FPDO"), objectText(object)),
                   object, revision, SinkFixedFields);
}

void decodeSinkBatteryPdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("Battery"), objectText(object)),
                   object, revision, SinkBatteryFields);
}

void decodeSinkVariablePdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    // As with the source form, no hex text follows the title.
    addPDFieldRows(appendTitle(parent, QStringLiteral("Variable Supply")),
                   object, revision, SinkVariableFields);
}
