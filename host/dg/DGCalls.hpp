// Shared checks of the dialog-manager calls: every DG* entry point logs
// itself, finds its dialog and item, and records a violation when the add-on
// addresses something that is not there or not of a kind that takes the call.
// Internal to host/dg; one file per item family includes it.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "host/types/CallLog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/gsroot/Violations.hpp"

namespace HostDGCalls {

using HostDialogs::Dialog;
using HostDialogs::Item;

using K = DGItemKind;

inline const std::initializer_list<K> kTextKinds = {K::Button, K::StaticText, K::GroupBox, K::CheckBox, K::Radio, K::TextEdit};
inline const std::initializer_list<K> kLongKinds = {K::CheckBox, K::Radio, K::IntEdit, K::ProgressBar, K::UserControl, K::PopUp};
inline const std::initializer_list<K> kRealKinds = {K::RealEdit, K::LengthEdit, K::AngleEdit};

inline std::string Detail(short dialId, short item)
{
    return std::to_string(dialId) + " " + std::to_string(item);
}

inline Dialog* Dlg(const char* call, short dialId)
{
    HostCalls::Enter(call, std::to_string(dialId));
    Dialog* d = const_cast<Dialog*>(HostDialogs::Find(dialId));
    if (d == nullptr)
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " is not open");
    return d;
}

// The item a call addresses: a violation when the dialog lacks it or its kind
// does not take the call. An empty kind list admits every kind.
inline Item* Req(const char* call, short dialId, short item, std::initializer_list<K> kinds = {})
{
    HostCalls::Enter(call, Detail(dialId, item));
    Dialog* d = const_cast<Dialog*>(HostDialogs::Find(dialId));
    if (d == nullptr) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " is not open");
        return nullptr;
    }
    Item* it = d->FindItem(item);
    if (it == nullptr) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " has no item " + std::to_string(item));
        return nullptr;
    }
    if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end()) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " item " + std::to_string(item) +
                                           " is a " + DGItemKindName(it->kind));
        return nullptr;
    }
    return it;
}

inline HostDialogs::ListRow* Row(const char* call, Item* it, short dialId, short row)
{
    if (it == nullptr)
        return nullptr;
    if (row < 1 || row > static_cast<short>(it->rows.size())) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " list " + std::to_string(it->number) +
                                           " has no row " + std::to_string(row));
        return nullptr;
    }
    return &it->rows[row - 1];
}

inline void Touch(Item* it)
{
    if (it->drawSuspended)
        it->changedWhileSuspended = true;
    else
        ++it->redraws;
}

inline std::string UTF8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }

}  // namespace HostDGCalls
