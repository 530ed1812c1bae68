/*
 * Builds every display-name table during static initialization from an identifier list, turning
 * identifiers into text with one of two helpers, and offers pdName as the lookup with an
 * empty-text fallback. Tables are keyed by the raw field value, and gaps in a table's keys are
 * values that get no name.
 */
#include "pd/pdnames.h"

#include <initializer_list>
#include <utility>

namespace {

using Identifiers = std::initializer_list<std::pair<int, const char *>>;

// "Get_Source_Cap" shows as "Get Source Cap"; a trailing underscore stays as a
// trailing blank, which keeps keys of different tables apart on screen.
QMap<int, QString> spacedNames(Identifiers identifiers)
{
    QMap<int, QString> names;
    for (const auto &entry : identifiers)
        names.insert(entry.first, QString::fromLatin1(entry.second).replace(QLatin1Char('_'), QLatin1Char(' ')));
    return names;
}

// "Sop_PP_Dbg" shows as "Sop''Dbg": underscores go and each capital P becomes a
// prime; the lower-case p of "Sop" stays.
QMap<int, QString> sopNames(Identifiers identifiers)
{
    QMap<int, QString> names;
    for (const auto &entry : identifiers) {
        QString name = QString::fromLatin1(entry.second);
        // Underscores must go before the prime step: "Sop_P_Dbg" becomes "SopPDbg", then
        // "Sop'Dbg"; "Sop_Cbl_Rst" shows as "SopCblRst".
        name.remove(QLatin1Char('_'));
        name.replace(QLatin1Char('P'), QLatin1Char('\''));
        names.insert(entry.first, name);
    }
    return names;
}

} // namespace

// Names with no underscore, such as "HardReset", pass through unchanged.
const QMap<int, QString> PDTokenNames = spacedNames({
    {0, "None"}, {1, "Attach"}, {2, "Detach"}, {3, "HardReset"}, {4, "BadMessageId"},
});

// Key 255 sits apart from the run 0 to 5; any other SOP value has no name.
const QMap<int, QString> PDSopNames = sopNames({
    {0, "Sop"}, {1, "Sop_P"}, {2, "Sop_PP"}, {3, "Sop_P_Dbg"}, {4, "Sop_PP_Dbg"},
    {5, "Sop_Cbl_Rst"}, {255, "Sop_Error"},
});

// Keys 0 to 2 only; any other value has no name.
const QMap<int, QString> PDRevisionNames = spacedNames({
    {0, "Rev1"}, {1, "Rev2"}, {2, "Rev3"},
});

const QMap<int, QString> PDCablePlugNames = spacedNames({
    {0, "DFP_OR_UFP"}, {1, "CBP"},
});

// Keys 14 and 15 are absent, so those control types show no name.
const QMap<int, QString> PDControlMessageNames = spacedNames({
    {0, "Undefined"}, {1, "GoodCRC"}, {2, "GotoMin"}, {3, "Accept"}, {4, "Reject"},
    {5, "Ping"}, {6, "PS_Rdy"}, {7, "Get_Source_Cap"}, {8, "Get_Sink_Cap"}, {9, "DR_Swap"},
    {10, "PR_Swap"}, {11, "Vconn_Swap"}, {12, "Wait"}, {13, "SoftReset"},
    {16, "Not_Supported"}, {17, "Get_Src_Cap_Extended"}, {18, "Get_Status"}, {19, "FR_Swap"},
    {20, "Get_PPS_Status"}, {21, "Get_Country_Codes"},
});

const QMap<int, QString> PDExtendedMessageNames = spacedNames({
    {0, "Undefined"}, {1, "Ext_Src_Cap_Extended"}, {2, "Ext_Status"},
    {3, "Ext_Get_Battery_Cap"}, {4, "Ext_Get_Battery_Status"}, {5, "Ext_Battery_Cap"},
    {6, "Ext_Get_Manufacturer_Info"}, {7, "Ext_Manufacture_Info"},
    {8, "Ext_Get_Security_Request"}, {9, "Ext_Get_Security_Response"},
    {10, "Ext_Get_Firmware_Update_Req"}, {11, "Ext_Get_Firmware_Update_Rsp"},
    {12, "Ext_PPS_Status"}, {13, "Ext_Country_Info"}, {14, "Ext_Country_Codes"},
});

// No key 0 and none from 8 to 14: a data message of those types gets a title with no type name
// when looked up through value().
const QMap<int, QString> PDDataMessageNames = spacedNames({
    {1, "Data_Src_Caps"}, {2, "Data_Request"}, {3, "Data_Bist"}, {4, "Data_Sink_Caps"},
    {5, "Data_Battery_Status"}, {6, "Data_Alert"}, {7, "Data_Get_Country_Info"},
    {15, "Data_Vendor_Defined"},
});

const QMap<int, QString> PDPdoTypeNames = spacedNames({
    {0, "FIXED_SUPPLY"}, {1, "BATTERY_SUPPLY"}, {2, "VARIABLE_SUPPLY"}, {3, "AUGMENTED_SUPPLY"},
});

const QMap<int, QString> PDApdoTypeNames = spacedNames({
    {0, "PPS_SUPPLY"},
});

const QMap<int, QString> PDCcLineNames = spacedNames({
    {0, "NONE"}, {1, "CC1"}, {2, "CC2"},
});

// Names with a dot pass through unchanged, as only underscores are rewritten.
const QMap<int, QString> PDRpCurrentNames = spacedNames({
    {0, "Open"}, {1, "Default"}, {2, "1.5A"}, {3, "3.0A"}, {4, "Invalid"},
});

const QMap<int, QString> PDPortRoleNames = spacedNames({
    {0, "Sink"}, {1, "Source"}, {2, "DRP"}, {3, "NA"},
});

const QMap<int, QString> PDCcTerminationNames = spacedNames({
    {0, "Open"}, {1, "Ra"}, {2, "RdUSB"}, {3, "Rd1p5"}, {4, "Rd3p0"}, {5, "Undefined"},
});

const QMap<int, QString> PDDataRoleNames = spacedNames({
    {0, "UFP"}, {1, "DFP"},
});

const QMap<int, QString> PDPowerRoleNames = spacedNames({
    {0, "Sink"}, {1, "Source"},
});

const QMap<int, QString> PDPortKindNames = spacedNames({
    {0, "None"}, {1, "Hub_Sink"}, {2, "Hub_Source"}, {3, "Host_Sink"},
});

const QMap<int, QString> PDVdmCommandNames = spacedNames({
    {0, "Reserved"}, {1, "Discover_Identity"}, {2, "Discover_SVIDs"}, {3, "Discover_Modes"},
    {4, "Enter_Mode"}, {5, "Exit_Mode"}, {6, "Attention"}, {7, "Unstructured"},
});

const QMap<int, QString> PDVdmCommandTypeNames = spacedNames({
    {0, "REQ"}, {1, "ACK"}, {2, "NAK"}, {3, "BUSY"},
});

// No key 2: a version field of 2 shows no name.
const QMap<int, QString> PDVdmVersionNames = spacedNames({
    {0, "Ver1"}, {1, "Ver2"}, {3, "Reserved1"}, {4, "Reserved2"}, {5, "Undefined"},
});

const QMap<int, QString> PDUfpProductTypeNames = spacedNames({
    {0, "Undefined"}, {1, "Hub"}, {2, "Peripheral"}, {5, "AMA"},
});

// The trailing underscore makes this "Undefined " with one blank, apart on screen from the UFP
// table's "Undefined".
const QMap<int, QString> PDCableProductTypeNames = spacedNames({
    {0, "Undefined_"}, {3, "Passive_Cable"}, {4, "Active_Cable"},
});

// "Undefined__" keeps two trailing blanks and "Hub_" one, so neither matches the UFP or cable
// names.
const QMap<int, QString> PDDfpProductTypeNames = spacedNames({
    {0, "Undefined__"}, {1, "Hub_"}, {2, "Host"}, {3, "Power_Brick"}, {4, "AMC"},
});

QString pdName(const QMap<int, QString> &table, int key)
{
    return table.value(key, QStringLiteral(""));
}
