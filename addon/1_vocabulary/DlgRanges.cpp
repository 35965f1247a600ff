/*
 * Checks the number fields of a dialog against a table of ranges and explains the first one that
 * is out of range. CheckRanges goes through the table in order, reads each enabled item and asks
 * Takes for a verdict. On a refusal, FieldName and Rule build the alert from language-dependent
 * strings with marks such as ^1, which Put fills in.
 */
#include "addon/1_vocabulary/DlgRanges.hpp"

#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"

#include <cmath>

namespace DlgFrame {

namespace {

constexpr short kAlerts = 32520, kLabels = 32540;
constexpr long kTitle = 54, kOutside = 72, kAbove = 73, kAtLeast = 74, kBetween = 75, kBelow = 76, kWithin = 80;

// The name a label shows, without the colon some labels end with; a field
// without a label is named by its string.
VF_String FieldName(short dialId, short label, long string)
{
    // Trimming comes before the colon test, so a label "Width: " still ends with its colon and
    // gives "Width".
    VF_String name = (string > 0 ? GetString(kLabels, string) : VF_FromUniString(DGGetItemText(dialId, label)))
                         .THIS_Trim(true, true, true);
    if (name.EndsWith(VF_String(":", VF_String::EncASCII)))
        name = name.Substring(0, name.GetLength() - 1);
    return name;
}

// The text with its mark `^n` replaced by `value`.
VF_String Put(const VF_String& text, const char* mark, const VF_String& value)
{
    return text.Replace(VF_String(mark, VF_String::EncASCII), value);
}

// %g keeps six significant digits and drops trailing zeros: 0.50 shows as 0.5.
VF_String Number(double v) { return VF_String::Format("%g", v); }

double Value(short dialId, short item, bool whole)
{
    return whole ? static_cast<double>(DGGetItemValLong(dialId, item)) : DGGetItemValDouble(dialId, item);
}

bool Takes(const ItemRange& r, double v, short dialId)
{
    // Infinity would pass Above and AtLeast, so values that are not finite are refused before the
    // kinds are told apart.
    if (!std::isfinite(v))
        return false;
    switch (r.kind) {
    case ItemRange::Kind::Above: return v > r.low;
    case ItemRange::Kind::AtLeast: return v >= r.low;
    case ItemRange::Kind::Between: return v >= r.low && v <= r.high;
    // Within leaves out its lower end, unlike Between: with 0 and 10, Within refuses 0 and takes
    // 10, Between takes both.
    case ItemRange::Kind::Within: return v > r.low && v <= r.high;
    // A disabled other field sets no limit. Otherwise the value must be strictly smaller, and both
    // are read the same way through `whole`.
    case ItemRange::Kind::Below: return !DGIsItemEnabled(dialId, r.other) || v < Value(dialId, r.other, r.whole);
    }
    return false;
}

VF_String Rule(const ItemRange& r, short dialId)
{
    switch (r.kind) {
    case ItemRange::Kind::Above: return Put(GetString(kAlerts, kAbove), "^2", Number(r.low));
    case ItemRange::Kind::AtLeast: return Put(GetString(kAlerts, kAtLeast), "^2", Number(r.low));
    case ItemRange::Kind::Between:
        return Put(Put(GetString(kAlerts, kBetween), "^2", Number(r.low)), "^3", Number(r.high));
    case ItemRange::Kind::Within:
        return Put(Put(GetString(kAlerts, kWithin), "^2", Number(r.low)), "^3", Number(r.high));
    case ItemRange::Kind::Below:
        return Put(GetString(kAlerts, kBelow), "^3", FieldName(dialId, r.otherLabel, r.otherName));
    }
    return VF_String();
}

}  // namespace

bool CheckRanges(short dialId, std::span<const ItemRange> ranges)
{
    for (const ItemRange& r : ranges) {
        // Disabled items are skipped, so their content cannot block OK.
        if (!DGIsItemEnabled(dialId, r.item) || Takes(r, Value(dialId, r.item, r.whole), dialId))
            continue;
        VF_Dialog::ShowAlert(-1, GetString(kAlerts, kTitle),
                             Put(GetString(kAlerts, kOutside), "^1", FieldName(dialId, r.label, r.name)), Rule(r, dialId));
        // The focus goes to the refused field, and later entries wait for the next check, so the
        // user sees one alert at a time.
        DGSetFocus(dialId, r.item);
        return false;
    }
    return true;
}

}  // namespace DlgFrame
