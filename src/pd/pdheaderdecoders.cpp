/*
 * Appends the rows of the message header, the extended header and a VDM header, each under its own
 * title item carrying the whole raw value in hex. Fields are cut out with fieldBits, and which
 * rows appear depends on the header's revision field and on whether `sop` is 0.
 */
#include "pd/pdheaderdecoders.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"
#include "pd/pdnames.h"

#include <QTreeWidgetItem>

void decodeMessageHeader(quint16 header, int sop, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *title = appendTitle(parent, QStringLiteral("Header"), toHex(header, 4, true));

    const quint32 extended = fieldBits(header, 15, 15);
    const quint32 objects = fieldBits(header, 14, 12);
    const quint32 revision = fieldBits(header, 7, 6);
    const quint32 type = fieldBits(header, 4, 0);

    // Revisions before 3.0 have no extended messages, so bit 15 is only shown from there.
    if (revision >= 2)
        appendRow(title, QStringLiteral("Extended"), toBin(extended, 0, true), yesNo(extended));
    appendRow(title, QStringLiteral("Objects"), decimal(objects));
    appendRow(title, QStringLiteral("ID"), decimal(fieldBits(header, 11, 9)));
    // Bit 8 is the port's power role on SOP and the cable-plug flag elsewhere.
    const quint32 bit8 = fieldBits(header, 8, 8);
    if (sop == 0)
        appendRow(title, QStringLiteral("Power Role"), toBin(bit8, 0, false),
                  pdName(PDPowerRoleNames, int(bit8)));
    else
        appendRow(title, QStringLiteral("Cable Plug"), toBin(bit8, 0, false));
    appendRow(title, QStringLiteral("Rev"), toBin(revision, 2, true), pdName(PDRevisionNames, int(revision)));
    // Bit 5 is shown as the data role only when `sop` is 0; for any other SOP it gets no row.
    if (sop == 0) {
        const quint32 dataRole = fieldBits(header, 5, 5);
        appendRow(title, QStringLiteral("Data Role"), toBin(dataRole, 0, false),
                  pdName(PDDataRoleNames, int(dataRole)));
    }

    // The names table depends first on the extended bit, then on the object count: header 0x1161
    // has count 1 and type 1, named from the data-message table.
    const QMap<int, QString> &typeNames = extended ? PDExtendedMessageNames
                                          : objects != 0 ? PDDataMessageNames
                                                         : PDControlMessageNames;
    appendRow(title, QStringLiteral("Type"), toBin(type, 0, true), pdName(typeNames, int(type)));
}

void decodeExtendedHeader(quint16 extendedHeader, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *title = appendTitle(parent, QStringLiteral("Ext. Header"), toHex(extendedHeader, 4, true));

    const quint32 chunked = fieldBits(extendedHeader, 15, 15);
    const quint32 request = fieldBits(extendedHeader, 10, 10);
    appendRow(title, QStringLiteral("Chunked"), decimal(chunked), yesNo(chunked));
    appendRow(title, QStringLiteral("Number"), decimal(fieldBits(extendedHeader, 14, 11)));
    appendRow(title, QStringLiteral("Request"), decimal(request), yesNo(request));
    // Data Size goes in column 2 with column 1 left unset; bits 8 to 0 give 0 to 511.
    appendRow(title, QStringLiteral("Data Size"), QString(), decimal(fieldBits(extendedHeader, 8, 0)));
}

void decodeVdmHeader(quint32 object, int revision, int sop, QTreeWidgetItem *parent)
{
    // Neither `revision` nor `sop` affects the rows.
    Q_UNUSED(revision)
    Q_UNUSED(sop)
    QTreeWidgetItem *title = appendTitle(parent, QStringLiteral("VDM Header"), toHex(object, 8, true));

    const quint32 structured = fieldBits(object, 15, 15);
    appendRow(title, QStringLiteral("VID"), toHex(fieldBits(object, 31, 16), 4, true));
    appendRow(title, QStringLiteral("Structured"), decimal(structured), yesNo(structured));
    // With bit 15 clear, only the low 15 bits are shown, as vendor data, and the structured fields
    // below are skipped.
    if (!structured) {
        appendRow(title, QStringLiteral("Vendor Data"), QString(), toHex(fieldBits(object, 14, 0), 4, true));
        return;
    }

    // For 0xFF008043: VID 0xFF00, bit 15 set, version 0, object position 0, command type 1 (bits 7
    // to 6 = 01) and command 3.
    const quint32 version = fieldBits(object, 14, 13);
    const quint32 commandType = fieldBits(object, 7, 6);
    const quint32 command = fieldBits(object, 4, 0);
    appendRow(title, QStringLiteral("Version"), decimal(version), pdName(PDVdmVersionNames, int(version)));
    appendRow(title, QStringLiteral("Object Position"), toBin(fieldBits(object, 10, 8), 0, true));
    appendRow(title, QStringLiteral("CommandType"), toBin(commandType, 0, false),
              pdName(PDVdmCommandTypeNames, int(commandType)));
    appendRow(title, QStringLiteral("Command"), decimal(command), pdName(PDVdmCommandNames, int(command)));
}
