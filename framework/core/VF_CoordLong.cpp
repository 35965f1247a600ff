/*
 * Converts between flat lists of doubles and lists of nodes that carry a point and a whole status
 * number, with three numbers for a plane node and four for a spatial one. The numbers lie either
 * node by node (interleaved) or in blocks, with all x first, then all y and so on. A list has to
 * be read back with the same layout flags it was written with. These four conversions append to
 * their target, so a caller wanting only the new data passes an empty list; the last function
 * instead resizes its target and fills it from the start.
 */
#include "framework/core/VF_CoordLong.hpp"

#include <cmath>
#include <limits>

namespace {

// Status numbers are whole in practice; anything else truncates toward zero,
// and values no long can hold (NaN, out of range) become the contour end.
long ToStatus(double v)
{
    // The test is written as a negated "inside" because NaN fails both comparisons and so ends up
    // here as well. The bounds are strict: a value equal to either limit also becomes the contour
    // end. Within them 2.9 gives 2 and -2.9 gives -2.
    if (!(v > static_cast<double>(std::numeric_limits<long>::min()) &&
          v < static_cast<double>(std::numeric_limits<long>::max())))
        return VF_NodeContourEnd;
    return static_cast<long>(v);
}

}  // namespace

void VF_List_DoubleToCoordLong(VF_List<double>& numbers, VF_List<VF_CoordLong>& nodes, bool interleaved)
{
    // Integer division drops an incomplete last node: seven numbers give two nodes.
    const long n = numbers.GetCount() / 3;
    for (long i = 0; i < n; ++i) {
        VF_CoordLong node{};
        if (interleaved) {
            node.c = {numbers[3 * i], numbers[3 * i + 1]};
            node.status = ToStatus(numbers[3 * i + 2]);
        } else {
            // In block layout with six numbers, n is 2 and node 1 takes x from position 1, y from
            // 3 and the status from 5.
            node.c = {numbers[i], numbers[n + i]};
            node.status = ToStatus(numbers[2 * n + i]);
        }
        nodes.AddData(node, -1);
    }
}

void VF_List_CoordLongToDouble(VF_List<VF_CoordLong>& nodes, VF_List<double>& numbers, bool interleaved)
{
    const long n = nodes.GetCount();
    if (interleaved) {
        for (long i = 0; i < n; ++i) {
            numbers.AddData(nodes[i].c.x, -1);
            numbers.AddData(nodes[i].c.y, -1);
            numbers.AddData(static_cast<double>(nodes[i].status), -1);
        }
        return;
    }
    for (long i = 0; i < n; ++i)
        numbers.AddData(nodes[i].c.x, -1);
    for (long i = 0; i < n; ++i)
        numbers.AddData(nodes[i].c.y, -1);
    for (long i = 0; i < n; ++i)
        numbers.AddData(static_cast<double>(nodes[i].status), -1);
}

// statusBeforeZ swaps the meaning of the third and fourth number in both layouts. The interleaved
// numbers 1, 2, 0, 5 give z 5 and status 0 when it is set, and z 0 and status 5 when it is not.
void VF_List_DoubleToCoord3DLong(VF_List<double>& numbers, VF_List<VF_Coord3DLong>& nodes, bool interleaved,
                                 bool statusBeforeZ)
{
    const long n = numbers.GetCount() / 4;
    for (long i = 0; i < n; ++i) {
        // The last two numbers get neutral names because which of them is z is decided only when
        // the node is filled.
        double x, y, third, fourth;
        if (interleaved) {
            x = numbers[4 * i];
            y = numbers[4 * i + 1];
            third = numbers[4 * i + 2];
            fourth = numbers[4 * i + 3];
        } else {
            x = numbers[i];
            y = numbers[n + i];
            third = numbers[2 * n + i];
            fourth = numbers[3 * n + i];
        }
        VF_Coord3DLong node{};
        node.c = {x, y, statusBeforeZ ? fourth : third};
        node.status = ToStatus(statusBeforeZ ? third : fourth);
        nodes.AddData(node, -1);
    }
}

void VF_List_Coord3DLongToDouble(VF_List<VF_Coord3DLong>& nodes, VF_List<double>& numbers, bool interleaved,
                                 bool statusBeforeZ)
{
    const long n = nodes.GetCount();
    // These two helpers let both layouts below choose the order of z and status in the same way.
    auto z = [&](long i) { return nodes[i].c.z; };
    auto status = [&](long i) { return static_cast<double>(nodes[i].status); };
    if (interleaved) {
        for (long i = 0; i < n; ++i) {
            numbers.AddData(nodes[i].c.x, -1);
            numbers.AddData(nodes[i].c.y, -1);
            numbers.AddData(statusBeforeZ ? status(i) : z(i), -1);
            numbers.AddData(statusBeforeZ ? z(i) : status(i), -1);
        }
        return;
    }
    for (long i = 0; i < n; ++i)
        numbers.AddData(nodes[i].c.x, -1);
    for (long i = 0; i < n; ++i)
        numbers.AddData(nodes[i].c.y, -1);
    // The third block holds whichever of z and status comes first; the fourth holds the other,
    // matching what VF_List_DoubleToCoord3DLong reads.
    for (long i = 0; i < n; ++i)
        numbers.AddData(statusBeforeZ ? status(i) : z(i), -1);
    for (long i = 0; i < n; ++i)
        numbers.AddData(statusBeforeZ ? z(i) : status(i), -1);
}

// Keeps only the points; the status numbers are dropped. With no nodes it returns before the
// resize, so coords keeps whatever it held.
void VF_List_Coord3DLongToAPICoord3D(VF_List<VF_Coord3DLong>& nodes, VF_List<API_Coord3D>& coords)
{
    const long n = nodes.GetCount();
    if (n == 0)
        return;
    // The loop below assigns by index instead of appending, so the list must have its full length
    // first.
    coords.SetSize(n, true);
    if (coords.GetCount() != n)
        return;  // the host could not grow the list
    for (long i = 0; i < n; ++i)
        coords[i] = nodes[i].c;
}
