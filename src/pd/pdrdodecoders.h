#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// The three forms of a Request message's request data object, each shown as a
// titled group of field rows under `parent`. `revision` is the message
// header's revision field; `sop` is not consulted.
void decodeFixedRdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeBatteryRdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodePpsRdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
