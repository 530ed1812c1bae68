#pragma once

#include <QMap>
#include <QString>

// Short names of the values of the chip's setting fields, and the I2C
// addresses at which the chip is looked for. Built before main, never changed.
extern const QMap<int, QString> SbuSwitchNames;
extern const QMap<int, QString> CcSwitchNames;
extern const QMap<int, QString> SbuMosDetNames;
extern const QMap<int, QString> CcMosDetNames;
extern const QMap<int, QString> SbuFloatDetNames;
extern const QMap<int, QString> VdryNames;
extern const QMap<int, QString> TdryNames;
extern const QMap<int, QString> AdcReadTimesNames;
extern const QMap<int, QString> CcSettleTimeNames;
// Keys are 7-bit slave addresses; the scan walks them in ascending order.
extern const QMap<int, QString> I2CAddressNames;
