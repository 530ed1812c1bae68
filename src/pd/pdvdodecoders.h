#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// The vendor data objects of Discover Identity and Discover SVIDs responses,
// each shown as a titled group of field rows under `parent`. `revision` is the
// message header's revision field: the cable and adapter objects have a form
// for revision 2.0 (1) and one for 3.0 (2). `sop` is not consulted.
void decodeIdHeaderVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeProductVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodePassiveCableVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeActiveCableVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeAmaVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSvidVdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
