/*
 * Starts marker records at zero, gives them working defaults and copies chosen fields between
 * them. A change mask holds one byte per field number, all clear at first; once a caller has set
 * some, FillParams copies those fields and leaves the others alone.
 */
#include "addon/1_vocabulary/records/MarkerData.hpp"

#include "addon/1_vocabulary/records/DefaultTextFont.hpp"

#include <cstring>

MarkerData::MarkerData()
    : net(0), layer(0), type(0), size(0), markerPen(0), textAngle(0), textPen(0), font(), textSize(0), italic(0),
      showLevel(0), showCode(0), showComment(0), stepX(0), stepY(0), active(0)
{
}

MarkerData::~MarkerData() = default;

void MarkerData::Default()
{
    net = 0;
    layer = 1;
    type = 3;
    size = 3.0;
    markerPen = 1;
    textAngle = 0;
    textPen = 1;
    // Queries the host on each call, so the result follows the text tool's present font and is
    // empty if the host cannot supply one.
    font = DefaultTextFontName();
    textSize = 2.5;
    italic = 0;
    showLevel = 1;
    showCode = 0;
    showComment = 0;
    stepX = 10.0;
    stepY = 10.0;
    active = 1;
}

MarkerDataChg::MarkerDataChg() { std::memset(flags, 0, sizeof flags); }

void MarkerDataChg::FillParams(MarkerData& d, MarkerData& s) const
{
    if (flags[0]) d.net = s.net;
    // Flag 1 is passed over: setting it leaves the target's layer unchanged.
    if (flags[2]) d.type = s.type;
    if (flags[3]) d.size = s.size;
    if (flags[4]) d.markerPen = s.markerPen;
    if (flags[5]) d.textAngle = s.textAngle;
    if (flags[6]) d.textPen = s.textPen;
    if (flags[7]) d.font = s.font;
    if (flags[8]) d.textSize = s.textSize;
    if (flags[9]) d.italic = s.italic;
    if (flags[10]) d.showLevel = s.showLevel;
    if (flags[11]) d.showCode = s.showCode;
    if (flags[12]) d.showComment = s.showComment;
    if (flags[13]) d.stepX = s.stepX;
    if (flags[14]) d.stepY = s.stepY;
    if (flags[15]) d.active = s.active;
}
