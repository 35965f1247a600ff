// The notification batch's vocabulary: which elements the add-on made itself,
// the elements' states before the batch, and the handler slots the kinds fill.
#include "addon/1_vocabulary/Notify.hpp"

#include "addon/1_vocabulary/LargePages.hpp"
#include "framework/core/VF_Element.hpp"

#include <cstdint>
#include <cstring>

CreatingFlag gIsCreating;
PartsInLine gPartsInLine;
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

// The slot of a key, or the free slot where it would go (the table is never
// full: it grows at seven tenths). The keys are mixed already.
std::size_t CreatingFlag::Slot(std::uint64_t key) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(key) & mask;
    while (slots_[i] != 0 && slots_[i] != key)
        i = (i + 1) & mask;
    return i;
}

void CreatingFlag::Grow() const
{
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    for (const std::uint64_t k : old)
        if (k != 0)
            slots_[Slot(k)] = k;
}

void CreatingFlag::Index(std::uint64_t key) const
{
    if ((count_ + 1) * 10 > slots_.size() * 7)
        Grow();
    std::uint64_t& slot = slots_[Slot(key)];
    if (slot == 0) {
        slot = key;
        ++count_;
    }
}

void CreatingFlag::Expect(std::size_t more)
{
    const bool fresh = made_.capacity() == 0;
    made_.reserve(made_.size() + more);
    written_.reserve(written_.size() + more);
    // A fresh list is about to be filled to the size expected, one key per
    // element made: its pages are mapped on the side meanwhile.
    if (fresh)
        LargePages::FillFromEnd(made_.data(), more * sizeof(std::uint64_t));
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
        for (const std::uint64_t k : made_)
            Index(k);
    const std::uint64_t key = GuidKey(guid);
    if (slots_[Slot(key)] != key)
        return false;
    written = Aside(guid);
    // A kind noted in place is found by position: a site command's few
    // parts are looked through, an import's million are not (its questions
    // come in order).
    constexpr std::size_t kLookedThrough = 4096;
    if (written == EntGlobal && made_.size() <= kLookedThrough)
        for (std::size_t i = made_.size(); i-- > 0;)
            if (made_[i] == key) {
                written = static_cast<Entities>(written_[i]);
                break;
            }
    return true;
}

Entities CreatingFlag::Aside(const API_Guid& guid) const
{
    const auto it = aside_.find(GuidKey(guid));
    return it == aside_.end() ? EntGlobal : static_cast<Entities>(it->second);
}

void CreatingFlag::Clear()
{
    on_ = false;
    LetGo(made_);
    LetGo(written_);
    next_ = 0;
    LetGo(slots_);
    count_ = 0;
    aside_.clear();
}

void OwnBreakLines::Start(std::size_t expected)
{
    Clear();
    lines_.reserve(expected);
    LargePages::FillFromEnd(lines_.data(), expected * sizeof(Held));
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
    lines_.push_back({GuidKey(guid), endC});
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
    if (next_ >= lines_.size() || guid == APINULLGuid || lines_[next_].key != GuidKey(guid))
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
