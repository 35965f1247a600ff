// The notification batch's vocabulary: which elements the add-on made itself,
// the elements' states before the batch, and the handler slots the kinds fill.
#include "addon/1_vocabulary/Notify.hpp"

#include "framework/core/VF_Element.hpp"

#include <cstdint>
#include <cstring>

CreatingFlag gIsCreating;
NotifyHandler gNotifyHandlers[kNotifySlotCount];

namespace {

// Every element the add-on makes goes through the framework's creation; the
// ones made while the flag is set are the add-on's own.
const bool kHookInstalled = [] {
    VF_Element::SetCreatedHook([](const API_Guid& guid) {
        if (gIsCreating)
            gIsCreating.Record(guid);
    });
    return true;
}();


}  // namespace

std::size_t GuidHash::operator()(const API_Guid& g) const
{
    std::uint64_t w[2];
    static_assert(sizeof w == sizeof g);
    std::memcpy(w, &g, sizeof w);
    return static_cast<std::size_t>(w[0] * 0x9E3779B97F4A7C15ull ^ w[1]);
}

CreatingFlag& CreatingFlag::operator=(bool on)
{
    on_ = on;
    return *this;
}

void CreatingFlag::Record(const API_Guid& guid) { created_.insert(guid); }

void CreatingFlag::Clear()
{
    on_ = false;
    created_.clear();
}

void NotifyParents::Store(const API_Element& parent) { byGuid_.emplace(parent.header.guid, parent); }

const API_Element* NotifyParents::Find(const API_Guid& guid) const
{
    auto it = byGuid_.find(guid);
    return it == byGuid_.end() ? nullptr : &it->second;
}
