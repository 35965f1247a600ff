/*
 * Keeps the links in one vector, searched from the front, and stamps each new one so that a
 * target's links can later be put in order. Add takes the stamp from SetNext if one is waiting,
 * else from the frozen time, else from the clock. Edits end in Changed(), so a reader can compare
 * Version() to learn that its results are stale.
 */
#include "host/model/LinkRegistry.hpp"

#include <algorithm>

#include "host/gsroot/Clock.hpp"

namespace HostModel {

void LinkRegistry::Changed()
{
    // One counter serves all registries, which is what keeps a version number from turning up
    // twice.
    static std::uint64_t clock = 0;
    version_ = ++clock;
}

void LinkRegistry::Reset()
{
    links_.clear();
    Changed();
    frozen_.reset();
    next_.reset();
    lastTime_ = 0;
    lastSub_ = 0;
}

const SolidLink* LinkRegistry::Find(const API_Guid& target, const API_Guid& op) const
{
    for (const SolidLink& l : links_)
        if (l.target == target && l.op == op)
            return &l;
    return nullptr;
}

bool LinkRegistry::Add(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation,
                       std::uint32_t flags)
{
    if (Find(target, op) != nullptr)
        return false;
    SolidLink l{target, op, operation, flags, 0, 0};
    // A waiting stamp serves one link only. A pair refused above does not use it up.
    if (next_) {
        l.time = next_->first;
        l.subTime = next_->second;
        next_.reset();
    } else {
        l.time = frozen_ ? *frozen_ : static_cast<GSTime>(HostClock::SecondsSince1970());
        // Two links made in a row at time 100 get sub-times 1 and 2; one at 101 starts again at 1.
        l.subTime = (l.time == lastTime_) ? lastSub_ + 1 : 1;
    }
    lastTime_ = l.time;
    lastSub_ = l.subTime;
    links_.push_back(l);
    Changed();
    return true;
}

void LinkRegistry::AddTimed(const SolidLink& link)
{
    Remove(link.target, link.op);
    links_.push_back(link);
    Changed();
}

bool LinkRegistry::Remove(const API_Guid& target, const API_Guid& op)
{
    for (auto it = links_.begin(); it != links_.end(); ++it) {
        if (it->target == target && it->op == op) {
            links_.erase(it);
            Changed();
            return true;
        }
    }
    return false;
}

void LinkRegistry::RemoveTarget(const API_Guid& target)
{
    links_.erase(std::remove_if(links_.begin(), links_.end(), [&](const SolidLink& l) { return l.target == target; }),
                 links_.end());
    Changed();
}

std::vector<SolidLink> LinkRegistry::LinksOfTarget(const API_Guid& target) const
{
    std::vector<SolidLink> out;
    for (const SolidLink& l : links_)
        if (l.target == target)
            out.push_back(l);
    // Stable, so links with equal stamps, possible through AddTimed, keep their creation order.
    std::stable_sort(out.begin(), out.end(), [](const SolidLink& a, const SolidLink& b) {
        return a.time != b.time ? a.time < b.time : a.subTime < b.subTime;
    });
    return out;
}

std::vector<API_Guid> LinkRegistry::TargetsOf(const API_Guid& op) const
{
    std::vector<API_Guid> out;
    for (const SolidLink& l : links_)
        if (l.op == op)
            out.push_back(l.target);
    return out;
}

}  // namespace HostModel
