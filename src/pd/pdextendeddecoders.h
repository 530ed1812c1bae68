#pragma once

#include "pd/pdmessage.h"

#include <QByteArray>
#include <QtGlobal>

class QTreeWidgetItem;

// The data of an extended message, `data` being its payload after the two
// extended-header bytes. Picks the block by the message type in `header` and
// shows it under `parent`; a type without a block shows as one row per 32-bit
// word that the header's object count gives. Missing bytes read as 0.
void decodeExtendedPayload(quint16 header, quint16 extendedHeader, const QByteArray &data,
                           QTreeWidgetItem *parent);

void decodeSourceCapabilitiesExtended(SourceCapabilitiesExtendedBlock block, QTreeWidgetItem *parent);
void decodeStatusDataBlock(StatusBlock block, QTreeWidgetItem *parent);
void decodeBatteryCapabilities(BatteryCapabilitiesBlock block, QTreeWidgetItem *parent);
void decodePpsStatus(PpsStatusBlock block, QTreeWidgetItem *parent);
