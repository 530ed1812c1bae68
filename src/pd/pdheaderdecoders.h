#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// The headers of a Power Delivery message, each shown as a titled group of
// field rows under the message's item.

// The 16-bit message header; `sop` picks the port or the cable-plug rows.
void decodeMessageHeader(quint16 header, int sop, QTreeWidgetItem *parent);

// The 16-bit extended message header.
void decodeExtendedHeader(quint16 extendedHeader, QTreeWidgetItem *parent);

// The first data object of a Vendor_Defined message. Takes the signature of
// every data-object decoder; the header consults neither revision nor sop.
void decodeVdmHeader(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
