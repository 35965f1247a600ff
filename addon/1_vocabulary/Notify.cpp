// The notification batch's vocabulary: which elements the add-on made itself,
// the elements' states before the batch, and the handler slots the kinds fill.
#include "addon/1_vocabulary/Notify.hpp"

#include "addon/1_vocabulary/LargePages.hpp"
#include "framework/core/VF_Element.hpp"

#include <cstdint>
#include <cstring>

CreatingFlag gIsCreating;
OwnBreakLines gOwnBreakLines;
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

// Empties a list and gives its memory back: `list = {}` assigns an empty
// braced list, which keeps the room a million elements took until the next
// batch.
template <class List>
void LetGo(List& list)
{
    List().swap(list);
}

}  // namespace

void* CreatingListBytes(std::size_t bytes) { return LargePages::Allocate(bytes); }

void CreatingListFree(void* p, std::size_t bytes) noexcept { LargePages::Free(p, bytes); }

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

// The slot of a GUID, or the free slot where it would go (the table is
// never full: it grows at seven tenths).
std::size_t CreatingFlag::Slot(const API_Guid& guid) const
{
    const std::size_t mask = slots_.size() - 1;
    // Both halves mixed down to every bit before the low ones are taken: a
    // GUID whose halves differ only in a few bits still spreads over the
    // whole table.
    std::uint64_t w[2];
    static_assert(sizeof w == sizeof guid);
    std::memcpy(w, &guid, sizeof w);
    std::uint64_t h = w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    std::size_t i = static_cast<std::size_t>(h ^ (h >> 31)) & mask;
    while (slots_[i] != APINULLGuid && slots_[i] != guid)
        i = (i + 1) & mask;
    return i;
}

void CreatingFlag::Grow() const
{
    std::vector<API_Guid> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, APINULLGuid);
    for (const API_Guid& g : old)
        if (g != APINULLGuid)
            slots_[Slot(g)] = g;
}

void CreatingFlag::Index(const API_Guid& guid) const
{
    if ((count_ + 1) * 10 > slots_.size() * 7)
        Grow();
    API_Guid& slot = slots_[Slot(guid)];
    if (slot == APINULLGuid) {
        slot = guid;
        ++count_;
    }
}

void CreatingFlag::Expect(std::size_t more)
{
    made_.reserve(made_.size() + more);
    written_.reserve(written_.size() + more);
}

bool CreatingFlag::Recorded(const API_Guid& guid) const
{
    Entities written;
    return Recorded(guid, written);
}

bool CreatingFlag::RecordedElsewhere(const API_Guid& guid, Entities& written) const
{
    written = EntGlobal;
    if (made_.empty() || guid == APINULLGuid)
        return false;
    if (slots_.empty())
        for (const API_Guid& g : made_)
            Index(g);
    return slots_[Slot(guid)] == guid;
}

void CreatingFlag::Clear()
{
    on_ = false;
    LetGo(made_);
    LetGo(written_);
    next_ = 0;
    LetGo(slots_);
    count_ = 0;
}

void OwnBreakLines::Start(std::size_t expected)
{
    Clear();
    lines_.reserve(expected);
    apart_.reserve(expected / 64 + 1);
    before_.reserve(expected / 64 + 1);
}

void OwnBreakLines::Add(const API_Guid& guid, const API_Coord& begC, const API_Coord& endC)
{
    const std::size_t k = lines_.size();
    if ((k & 63) == 0) {
        apart_.push_back(0);
        before_.push_back(begins_.size());
    }
    // Compared as bytes: a beginning equal to the end before only in value
    // (0 and -0) is kept apart, so each end reads back as it was given.
    if (k == 0 || std::memcmp(&lines_.back().endC, &begC, sizeof begC) != 0) {
        apart_.back() |= std::uint64_t{1} << (k & 63);
        begins_.push_back(begC);
    }
    lines_.push_back({guid, endC});
}

void OwnBreakLines::Clear()
{
    LetGo(lines_);
    LetGo(apart_);
    LetGo(before_);
    LetGo(begins_);
    next_ = 0;
    noneCross_ = false;
}

OwnBreakLines OwnBreakLines::Take()
{
    OwnBreakLines taken;
    taken.lines_.swap(lines_);
    taken.apart_.swap(apart_);
    taken.before_.swap(before_);
    taken.begins_.swap(begins_);
    taken.noneCross_ = noneCross_;
    Clear();
    return taken;
}

bool OwnBreakLines::Next(const API_Guid& guid, API_Coord& begC, API_Coord& endC)
{
    if (next_ >= lines_.size() || lines_[next_].guid != guid)
        return false;
    begC = BeginOf(next_);
    endC = lines_[next_].endC;
    ++next_;
    return true;
}

void NotifyParents::Store(const API_Element& parent) { byGuid_.emplace(parent.header.guid, parent); }

const API_Element* NotifyParents::Find(const API_Guid& guid) const
{
    auto it = byGuid_.find(guid);
    return it == byGuid_.end() ? nullptr : &it->second;
}
