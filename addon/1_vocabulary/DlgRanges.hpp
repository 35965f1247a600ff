// The ranges of a dialog's numeric fields, kept as one table per dialog: on
// OK every field is checked against its row, and a value outside it keeps
// the dialog open with an alert that names the field and what it takes.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

#include <span>

namespace DlgFrame {

// One numeric field and the values it takes.
struct ItemRange {
    enum class Kind : unsigned char {
        Above,    // above `low` (a width, a step, a count: above 0)
        AtLeast,  // `low` or more
        Between,  // from `low` to `high`, both taken
        Within,   // above `low`, up to `high` taken (a slope angle: above 0, up to 90)
        Below     // below the value of item `other` (limits in order)
    };
    short item;   // the edit item
    short label;  // the static text that names the field in the dialog
    Kind kind;
    double low = 0;
    double high = 0;
    short other = 0;       // Below: the item this one stays under
    short otherLabel = 0;  // and the static text that names it
    bool whole = false;    // an integer edit (read as such)
    long name = 0;         // a field without a label of its own: its name, string `name` of the labels list
    long otherName = 0;    // and that of item `other`
};

constexpr ItemRange Above(short item, short label, double low = 0) { return {item, label, ItemRange::Kind::Above, low}; }
constexpr ItemRange AtLeast(short item, short label, double low) { return {item, label, ItemRange::Kind::AtLeast, low}; }
constexpr ItemRange Between(short item, short label, double low, double high)
{
    return {item, label, ItemRange::Kind::Between, low, high};
}
// A count in an integer edit: `low` or more.
constexpr ItemRange Count(short item, short label, long low)
{
    ItemRange r{item, label, ItemRange::Kind::AtLeast, static_cast<double>(low)};
    r.whole = true;
    return r;
}
constexpr ItemRange Within(short item, short label, double low, double high)
{
    return {item, label, ItemRange::Kind::Within, low, high};
}
constexpr ItemRange Below(short item, short label, short other, short otherLabel)
{
    return {item, label, ItemRange::Kind::Below, 0, 0, other, otherLabel};
}
// The row for a field the dialog shows without a label of its own: the alert
// names it by string `name` of the labels list (and `other` by `otherName`).
constexpr ItemRange Named(ItemRange r, long name, long otherName = 0)
{
    r.name = name;
    r.otherName = otherName;
    return r;
}

// True when every enabled field holds a value its row takes. Otherwise shows
// the alert for the first field that does not, puts the focus on it and
// answers false: the dialog stays open with the value to mend. A disabled
// field is not checked: its value is not taken; nor is a field kept below a
// disabled one.
bool CheckRanges(short dialId, std::span<const ItemRange> ranges);

// SettingsClick with the table checked first on OK.
template <class Read>
short SettingsClick(CDlgBase& base, short item, std::span<const ItemRange> ranges, short layerItem, short extraItem,
                    Read&& read)
{
    if (item == 1 && !CheckRanges(base.dialId, ranges))
        return 0;
    return SettingsClick(base, item, layerItem, extraItem, static_cast<Read&&>(read));
}

}  // namespace DlgFrame
