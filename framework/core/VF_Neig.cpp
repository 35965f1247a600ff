/*
 * Builds a neighbour record from an element header by looking up the header's type id in a fixed
 * table. The position of a row is the type id it serves, so rows must not be reordered. A false
 * result means that the id lies outside the table or that its row has kind 0.
 */
#include "framework/core/VF_Neig.hpp"

#include "framework/core/quendra.hpp"

#include <cstring>

namespace {

// Neighbour kind and element-part index of each element type (index = type
// id); kind 0: the type has no neighbour record.
struct NeigOfType {
    std::int32_t kind;
    std::int32_t index;
};
constexpr NeigOfType kNeigTable[] = {
    {0, 0},                                                                  // 0
    {1, 1},   {5, 0},   {6, 1},   {10, 0},  {12, 0},  {13, 1},  {14, 1},    // 1-7
    {15, 1},  {17, 1},  {21, 1},  {27, 1},  {28, 1},  {29, 1},  {31, 1},    // 8-14
    {32, 1},  {33, 1},  {34, 1},  {38, 1},  {40, 1},  {42, 1},  {44, 1},    // 15-21
    {46, 1},  {48, 1},  {50, 1},  {51, 1},  {53, 1},  {0, 0},   {0, 0},     // 22-28
    {55, 1},  {77, 1},  {57, 1},  {58, 1},  {88, 1},  {91, 1},  {84, 1},    // 29-35
    {0, 0},   {97, 1},  {101, 1}, {105, 1}, {108, 1}, {110, 1}, {112, 1},   // 36-42
    {114, 1}, {117, 0}, {122, 1},                                           // 43-45
};
constexpr long kNeigTableSize = sizeof kNeigTable / sizeof kNeigTable[0];
static_assert(kNeigTableSize == 46);

}  // namespace

bool VF_Neig::FromHeader(API_Neig& neig, API_Elem_Head const& head)
{
    // The record is cleared and given the guid before the lookup, so a refused type leaves kind 0.
    // Type 2 gives kind 5 and index 0.
    std::memset(&neig, 0, sizeof neig);
    neig.guid = head.guid;
    const long type = quendra::ElementHelpers::GetTypeId(head);
    if (type < 0 || type >= kNeigTableSize || kNeigTable[type].kind == 0)
        return false;
    neig.neigID = static_cast<API_NeigID>(kNeigTable[type].kind);
    neig.inIndex = kNeigTable[type].index;
    return true;
}
