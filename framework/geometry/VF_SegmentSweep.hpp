// Which segments of a set may meet, found by a sweep of the plane from left to
// right (the segments crossing the sweep line kept in their vertical order,
// each compared with its neighbours only), so that long, wide or diagonal
// segments cost no more than short ones: n log n for n segments of which few
// cross, plus log n for every crossing.
//
// The order is kept by exchanging two neighbours where they cross; every
// pair that meets becomes neighbours before it does, and a segment whose end
// lies on others (several lines through one point) is also compared with
// every neighbour through that point. The pairs handed out are candidates:
// the caller decides with its own test which of them meet, so the answer is
// the same as comparing every pair, without comparing every pair.
#pragma once

#include "framework/geometry/VF_Segment2D.hpp"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace VF_SegmentSweep {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

// The pairs (i, j), i < j, of segments that may meet: every pair whose
// segments cross or touch is among them, once, sorted. A segment of no
// length meets nothing and is left out; so are coordinates that are not
// finite.
std::vector<Pair> CandidatePairs(const std::vector<VF_Segment2D>& segments);

// The segments kept when each, in order, takes out every later one that it
// crosses (a segment taken out takes out none): true for the kept ones.
// `crosses(i, j)`, i < j, decides; it is asked about the candidate pairs as
// the sweep finds them, some more than once, so it answers from the two
// segments alone.
std::vector<char> KeepFirstUncrossed(const std::vector<VF_Segment2D>& segments,
                                     const std::function<bool(std::uint32_t, std::uint32_t)>& crosses);

}  // namespace VF_SegmentSweep
