#include "ui/dmrx318names.h"

#include <initializer_list>
#include <utility>

// All tables live in this one file, so they are built in the order they are
// defined here.

namespace {

// A name is its word with every underscore shown as a blank.
QString nameOf(const char *word)
{
    return QString::fromLatin1(word).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Keys 0, 1, 2, ... in the order of the words.
QMap<int, QString> namesFrom(std::initializer_list<const char *> words)
{
    QMap<int, QString> names;
    int key = 0;
    for (const char *word : words)
        names.insert(key++, nameOf(word));
    return names;
}

QMap<int, QString> namesAt(std::initializer_list<std::pair<int, const char *>> entries)
{
    QMap<int, QString> names;
    for (const auto &entry : entries)
        names.insert(entry.first, nameOf(entry.second));
    return names;
}

QMap<int, QString> resistanceNames()
{
    return namesFrom({"Thr17kohm", "Thr36kohm", "Thr56kohm", "Thr80kohm",
                      "Thr107kohm", "Thr137kohm", "Thr172kohm", "Thr213kohm",
                      "Thr262kohm", "Thr320kohm", "Thr391kohm", "Thr480kohm",
                      "Thr594kohm", "Thr747kohm", "Thr960kohm", "Thr1280kohm"});
}

} // namespace

const QMap<int, QString> SbuSwitchNames =
    namesFrom({"opensbu", "closesbu", "sbu2closefm", "sbu1closefm"});

const QMap<int, QString> CcSwitchNames = namesFrom({"opencc", "closecc"});

const QMap<int, QString> SbuMosDetNames = resistanceNames();

const QMap<int, QString> CcMosDetNames = resistanceNames();

const QMap<int, QString> SbuFloatDetNames =
    namesFrom({"Thr100mV", "Thr200mV", "Thr300mV", "Thr400mV",
               "Thr500mV", "Thr600mV", "Thr700mV", "Thr800mV"});

const QMap<int, QString> VdryNames = resistanceNames();

const QMap<int, QString> TdryNames =
    namesFrom({"Timer50ms", "Timer100ms", "Timer250ms", "Timer1s",
               "Timer2s", "Timer4s", "Timer8s", "Timer10s"});

const QMap<int, QString> AdcReadTimesNames =
    namesFrom({"Num1Times", "Num2Times", "Num3Times", "Reserved"});

// Key 0 is the 400 us setting and key 1 the 300 us one, as the chip has them.
const QMap<int, QString> CcSettleTimeNames =
    namesFrom({"Timer400us", "Timer300us", "Timer500us", "Timer600us"});

const QMap<int, QString> I2CAddressNames =
    namesAt({{0x50, "addr50"}, {0x52, "addr52"}, {0x54, "addr54"}, {0x56, "addr56"}});
