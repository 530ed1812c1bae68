#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// The power data objects of Source_Capabilities and Sink_Capabilities, each
// shown as a titled group of field rows under `parent`. `revision` is the
// message header's revision field; `sop` is not consulted.
void decodeSourceFixedPdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSourceBatteryPdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSourceVariablePdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodePpsApdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSinkFixedPdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSinkBatteryPdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
void decodeSinkVariablePdo(quint32 object, int revision, int sop, QTreeWidgetItem *parent);
