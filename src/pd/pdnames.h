#pragma once

#include <QMap>
#include <QString>

// The names of Power Delivery codes, as shown in the decoder's rows. Each table
// is built before main and never changes afterwards.

extern const QMap<int, QString> PDTokenNames;
extern const QMap<int, QString> PDSopNames;
extern const QMap<int, QString> PDRevisionNames;
extern const QMap<int, QString> PDCablePlugNames;
extern const QMap<int, QString> PDControlMessageNames;
extern const QMap<int, QString> PDExtendedMessageNames;
extern const QMap<int, QString> PDDataMessageNames;
extern const QMap<int, QString> PDPdoTypeNames;
extern const QMap<int, QString> PDApdoTypeNames;
extern const QMap<int, QString> PDCcLineNames;
extern const QMap<int, QString> PDRpCurrentNames;
extern const QMap<int, QString> PDPortRoleNames;
extern const QMap<int, QString> PDCcTerminationNames;
extern const QMap<int, QString> PDDataRoleNames;
extern const QMap<int, QString> PDPowerRoleNames;
extern const QMap<int, QString> PDPortKindNames;
extern const QMap<int, QString> PDVdmCommandNames;
extern const QMap<int, QString> PDVdmCommandTypeNames;
extern const QMap<int, QString> PDVdmVersionNames;
extern const QMap<int, QString> PDUfpProductTypeNames;
extern const QMap<int, QString> PDCableProductTypeNames;
extern const QMap<int, QString> PDDfpProductTypeNames;

// The name of `key` in `table`, or the empty text when the table lacks it. The
// empty text is not null, so a row's name column is set even then; value()
// alone gives a null text, which leaves the column unset.
QString pdName(const QMap<int, QString> &table, int key);
