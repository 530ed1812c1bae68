/*
 * Decodes identity and SVID vendor data objects into field rows. Each function adds a titled item
 * under the parent and hands addPDFieldRows a constant PDField table, whose fields name bit ranges
 * of the 32-bit object. The when() marks tie some rows to revision 2.0 or 3.0, so one table serves
 * both forms. The two cable decoders share one table for the common bits and then add a passive or
 * active tail, so the tail's rows follow the common ones.
 */
#include "pd/pdvdodecoders.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"
#include "pd/pdfieldtable.h"

namespace {

// The product types are shown as bits only.
constexpr PDField IdHeaderFields[] = {
    PDField("Com Host", 31).decimal().yesNo(),
    PDField("Com Usb", 30).decimal().yesNo(),
    PDField("Ufp", 29, 27).bin(3, true),
    PDField("Modal", 26).decimal().yesNo(),
    PDField("Dfp", 25, 23).bin(3, true).when(PDField::FromRevision3),
    PDField("Vid", 15, 0).hex(0, false),
};

// Two 16-bit halves, upper first: object 0x12345678 gives usbPid 0x1234 and bcdDevice 0x5678.
constexpr PDField ProductFields[] = {
    PDField("usbPid", 31, 16).hex(4, true),
    PDField("bcdDevice", 15, 0).hex(4, true),
};

// An SVID object carries two IDs, the upper half first; 0x12345678 gives SVID0 0x1234 and SVID1
// 0x5678.
constexpr PDField SvidFields[] = {
    PDField("SVID0", 31, 16).hex(4, true),
    PDField("SVID1", 15, 0).hex(4, true),
};

// 20 V plus 10 V per step.
constexpr const char *const CableVbusVoltages[] = {"20 V", "30 V", "40 V", "50 V"};
// Indexed by the two bits 6-5: value 1 names 3A, value 2 names 5A, and values 0 and 3 are
// Reserved.
constexpr const char *const CableCurrents[] = {"Reserved", "3A", "5A", "Reserved"};

// Bits 10 to 7 are the SuperSpeed lane flags in revision 2.0 and the maximum
// VBUS voltage (bits 10-9) in revision 3.0.
constexpr PDField CableFields[] = {
    PDField("HwVer", 31, 28).hex(4, true),
    PDField("FirmVer", 27, 24).hex(4, true),
    PDField("VdoVer", 23, 21).hex(0, false).when(PDField::OnlyRevision3),
    PDField("Plug", 19, 18).decimal(),
    PDField("Latency", 16, 13).hex(0, false),
    PDField("Termination", 12, 11).decimal(),
    PDField("SSTX1", 10).decimal().when(PDField::OnlyRevision2),
    PDField("SSTX2", 9).decimal().when(PDField::OnlyRevision2),
    PDField("SSRX1", 8).decimal().when(PDField::OnlyRevision2),
    PDField("SSRX2", 7).decimal().when(PDField::OnlyRevision2),
    PDField("Vbus Voltage", 10, 9).bin(0, false).named(CableVbusVoltages).when(PDField::OnlyRevision3),
    PDField("Curent Handling", 6, 5).decimal().named(CableCurrents),
    PDField("Vbus", 4).decimal().yesNo(),
};

// Only the speed, bits 2-0; the active tail repeats this very entry after its own bit-3 flag.
constexpr PDField PassiveCableTail[] = {
    PDField("Speed", 2, 0).bin(3, true),
};

// Bit 3 comes first, then the passive tail's speed field, so every cable group ends with its Speed
// row.
constexpr PDField ActiveCableTail[] = {
    PDField("Sop'' Cont.", 3).decimal().yesNo(),
    PassiveCableTail[0],
};

// The adapter's lane flags sit one bit higher than the cable's, at bits 11 to 8, and appear only
// in the revision 2.0 form.
constexpr PDField AmaFields[] = {
    PDField("HW Ver", 31, 28).hex(4, true),
    PDField("FW Ver", 27, 24).hex(4, true),
    PDField("VDO Ver", 23, 21).hex(4, true).when(PDField::OnlyRevision3),
    PDField("SSTX1", 11).decimal().when(PDField::OnlyRevision2),
    PDField("SSTX2", 10).decimal().when(PDField::OnlyRevision2),
    PDField("SSRX1", 9).decimal().when(PDField::OnlyRevision2),
    PDField("SSRX2", 8).decimal().when(PDField::OnlyRevision2),
    PDField("Vconn Power", 7, 5).bin(0, false),
    PDField("Vconn", 4).decimal(),
    PDField("Vbus", 3).decimal(),
    PDField("Speed", 2, 0).bin(0, false),
};

} // namespace

// Only this decoder passes the whole object, as eight hex digits, to its title as well as
// splitting it into rows.
void decodeIdHeaderVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("ID"), toHex(object, 8, true)),
                   object, revision, IdHeaderFields);
}

void decodeProductVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("Product")), object, revision, ProductFields);
}

// The common cable rows come first, then the passive tail's speed row, all under one title.
void decodePassiveCableVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *title = appendTitle(parent, QStringLiteral("Passive Cable"));
    addPDFieldRows(title, object, revision, CableFields);
    addPDFieldRows(title, object, revision, PassiveCableTail);
}

// Same common rows as the passive cable, then the bit-3 flag and the speed.
void decodeActiveCableVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *title = appendTitle(parent, QStringLiteral("Active Cable"));
    addPDFieldRows(title, object, revision, CableFields);
    addPDFieldRows(title, object, revision, ActiveCableTail);
}

void decodeAmaVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("AMA")), object, revision, AmaFields);
}

void decodeSvidVdo(quint32 object, int revision, int, QTreeWidgetItem *parent)
{
    addPDFieldRows(appendTitle(parent, QStringLiteral("SVID")), object, revision, SvidFields);
}
