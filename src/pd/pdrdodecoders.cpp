/*
 * Decodes the three request data object forms from constexpr PDField tables: each function appends
 * a title with the object as 8-digit hex and passes object, revision and table to addPDFieldRows.
 * The battery table copies the fixed table's first six entries, including the revision-gated
 * unchunked one.
 */
#include "pd/pdrdodecoders.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"
#include "pd/pdfieldtable.h"

namespace {

// Bit 31 is reserved in every form and has no row.
constexpr PDField FixedFields[] = {
    PDField("Object", 30, 28).decimal(),
    PDField("Give Back", 27).decimal().yesNo(),
    PDField("Mismatch", 26).decimal().yesNo(),
    PDField("Communication", 25).decimal().yesNo(),
    PDField("Suspend", 24).decimal().yesNo(),
    PDField("Unchunked", 23).decimal().yesNo().when(PDField::FromRevision3),
    PDField("Op A", 19, 10).hex(0, true).scaled(10, "A"),
    PDField("Max A", 9, 0).hex(0, true).scaled(10, "A"),
};

constexpr PDField BatteryFields[] = {
    FixedFields[0],
    FixedFields[1],
    FixedFields[2],
    FixedFields[3],
    FixedFields[4],
    FixedFields[5],
    PDField("Op Power", 19, 10).hex(0, true).scaled(250, "W"),
    PDField("Min/Max Power", 9, 0).hex(0, true).scaled(250, "W"),
};

// The programmable form has no give-back flag, and its unchunked flag is shown
// whatever the revision.
constexpr PDField PpsFields[] = {
    PDField("Object", 30, 28).decimal(),
    PDField("Mismatch", 26).decimal().yesNo(),
    PDField("Communication", 25).decimal().yesNo(),
    PDField("Suspend", 24).decimal().yesNo(),
    PDField("Unchunked", 23).decimal().yesNo(),
    PDField("Output V", 19, 9).hex(0, true).scaled(20, "V"),
    PDField("Op A", 6, 0).hex(0, true).scaled(50, "A"),
};

} // namespace

// The title "Rdo" is shared with the battery form, so only the field labels tell them apart.
void decodeFixedRdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("Rdo"), toHex(object, 8, true)),
                   object, revision, FixedFields);
}

void decodeBatteryRdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("Rdo"), toHex(object, 8, true)),
                   object, revision, BatteryFields);
}

// The PPS table leaves bits 27, 22..20 and 8..7 without rows, besides reserved bit 31.
void decodePpsRdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("PPS Rdo"), toHex(object, 8, true)),
                   object, revision, PpsFields);
}
