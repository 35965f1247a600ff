// The solid-link registry: which operator changes which target body, how,
// and in which order. The 3D model reads LinksOfTarget() to apply them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiSolidLink.hpp"

namespace HostModel {

struct SolidLink {
    API_Guid target = APINULLGuid;
    API_Guid op = APINULLGuid;
    API_SolidOperationID operation = APISolid_Subtract;
    std::uint32_t flags = 0;
    GSTime time = 0;
    std::uint32_t subTime = 0;
    bool operator==(const SolidLink& o) const
    {
        return target == o.target && op == o.op && operation == o.operation && flags == o.flags && time == o.time &&
               subTime == o.subTime;
    }
};

class LinkRegistry {
public:
    LinkRegistry() { Changed(); }
    void Reset();

    const SolidLink* Find(const API_Guid& target, const API_Guid& op) const;
    // Adds a link stamped by the link clock. False when the pair is linked already.
    bool Add(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation, std::uint32_t flags);
    // Adds a link with an explicit time (fixtures and restores).
    void AddTimed(const SolidLink& link);
    bool Remove(const API_Guid& target, const API_Guid& op);
    // Removes every link whose target is the element (deleting a target).
    void RemoveTarget(const API_Guid& target);

    // Links of a target in link order (time, then sub-time), dead operators included.
    std::vector<SolidLink> LinksOfTarget(const API_Guid& target) const;
    std::vector<API_Guid> TargetsOf(const API_Guid& op) const;
    const std::vector<SolidLink>& All() const { return links_; }
    void SetAll(std::vector<SolidLink> links)
    {
        links_ = std::move(links);
        Changed();
    }
    // Changes whenever the links may have changed; a number no other state of
    // any registry had, so a restored copy reads as a change too.
    std::uint64_t Version() const { return version_; }

    // The link clock reads the virtual clock's seconds unless frozen; links
    // made at one time count up their sub-time from 1.
    void FreezeClock(GSTime time) { frozen_ = time; }
    void UnfreezeClock() { frozen_.reset(); }
    // The next link gets exactly this time and sub-time.
    void SetNext(GSTime time, std::uint32_t subTime) { next_ = {time, subTime}; }

private:
    void Changed();

    std::vector<SolidLink> links_;  // creation order
    std::uint64_t version_ = 0;
    std::optional<GSTime> frozen_;
    std::optional<std::pair<GSTime, std::uint32_t>> next_;
    GSTime lastTime_ = 0;
    std::uint32_t lastSub_ = 0;
};

}  // namespace HostModel
