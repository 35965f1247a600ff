/*
 * Turns the records read from SOSI files into host elements, as terrain points and break lines
 * (mode 0), library objects (1) or 2D drawing (2). ReadFiles feeds the reader, and CreateData then
 * makes the layers, an optional worksheet and the element templates before it passes the records
 * to CreatePrim inside one undoable command. CreatePrim puts the layer, pen and line type into
 * members that the element methods read, so those methods depend on it having run for the same
 * record. Object-type choices survive between imports in a global list, matched by name.
 */
#include "addon/3_import/sosi/SOSIFile.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/io/File.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Allocates a zeroed host handle for count items. It returns null for a count of zero and for
// sizes above 0x7FFFFFFF bytes, so callers must test the result before they dereference it.
template <class T>
T** NewHandle(std::size_t count)
{
    const std::size_t bytes = count * sizeof(T);
    if (count == 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    return reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0));
}

// The layer of that exact name, or a new one; 1 when neither works.
int LayerNamed(const std::string& name)
{
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    // The attribute header holds only a pointer to this string, so the string has to stay alive
    // until the lookup has returned.
    GS::UniString uni = VF_ToUniString(SOSIString(name));
    attr.header.uniStringNamePtr = &uni;
    if (ACAPI_Attribute_Get(&attr) == NoError)
        return attr.header.index;
    int index = 1;
    if (VF_Attribute::CreateLayer(SOSIString(name), 0, 0, &index, nullptr) != NoError)
        return 1;
    return index;
}

// Folds only the ASCII letters: "VEG" equals "veg", but a letter such as Å, stored as bytes
// outside A to Z, must match byte for byte.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Fills a polygon memo: contours closed or open as given, from index 1.
bool PolygonMemo(API_Element& e, API_ElementMemo& memo, const std::vector<std::vector<API_Coord>>& contours)
{
    std::size_t n = 0;
    for (const auto& c : contours)
        n += c.size();
    // The extra item is slot 0, which stays zero because polygon coordinates and contour ends
    // count from 1. Contours of 5 and 4 points fill coords 1 to 9 and give the ends 0, 5, 9.
    memo.coords = NewHandle<API_Coord>(n + 1);
    memo.pends = NewHandle<std::int32_t>(contours.size() + 1);
    if (memo.coords == nullptr || memo.pends == nullptr)
        return false;
    std::size_t i = 1;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (const auto& p : contours[c])
            (*memo.coords)[i++] = p;
        (*memo.pends)[c + 1] = static_cast<std::int32_t>(i - 1);
    }
    // Anything that is not a hatch is written as a polyline, so the element's type must be set
    // before this is called, and only those two types may be passed.
    API_Polygon* poly = e.header.typeID == API_ElemType_Hatch ? &e.hatch.poly : &e.polyLine.poly;
    poly->nCoords = static_cast<std::int32_t>(n);
    poly->nSubPolys = static_cast<std::int32_t>(contours.size());
    poly->nArcs = 0;
    return true;
}

}  // namespace

VF_String SOSIString(const std::string& utf8)
{
    return VF_String(utf8.c_str(), static_cast<unsigned>(utf8.size()), VF_String::EncUTF8);
}

std::string SOSIUtf8(const VF_String& text)
{
    return VF_ToUniString(text).ToCStr(GS::CC_UTF8);
}

SOSIFileCls::SOSIFileCls()
{
    Reset();
}

// The parameter handle belongs to this object and is released here if one was ever obtained.
SOSIFileCls::~SOSIFileCls()
{
    if (objectParams_ != nullptr)
        ACAPI_DisposeAddParHdl(&objectParams_);
}

void SOSIFileCls::Reset()
{
    BaseFileCls::Reset();
    fileKind = kFileSOSI;
    nearDistance = 0.0;  // points are not thinned unless asked
    reader = SOSIReader();
    // -1 matches none of the modes 0, 1 and 2 that the code tests for, so a mode has to be set
    // before records are created.
    importMode = -1;
    groupElements = false;
    breakPen = 0;
    breakLineType = 0;
    breakLayer = 0;
    defaultPen = 1;
    defaultLineType = 1;
    layers.clear();
    failedPrims = 0;
    createdElements = 0;
    locatorIndex = -1;
    objectIndex = -1;
    worksheets.clear();
    worksheetTitles.clear();
    locations.clear();
    filesRead = false;
    allTypes = false;
    newWorksheet = false;
    keepWorksheetContent = true;
}

// Adds the files one by one to the same reader. At the first failure it stops with a message in
// error; files read before that one stay in the reader, and the report lines are written out only
// when all files succeeded.
bool SOSIFileCls::ReadFiles(const std::vector<VF_Location>& locations, std::string& error)
{
    for (const auto& loc : locations) {
        file = loc;
        const std::string name = FileName();
        // Read in blocks, twice (the character set first, then the rows): the
        // file is never held whole.
        IO::File f(static_cast<IO::Location>(loc), IO::File::Fail);
        if (f.GetStatus() != NoError || f.Open(IO::File::ReadMode) != NoError) {
            error = name + ": the file cannot be opened";
            return false;
        }
        bool failed = false;
        std::uint64_t done = 0;
        SOSISource source;
        source.read = [&](std::uint8_t* into, std::size_t max) -> std::size_t {
            std::uint32_t got = 0;
            // The host call takes a 32-bit size, so one read is capped at 1 GiB and the cast
            // cannot lose bits.
            const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(max, std::size_t(1) << 30));
            // A failure sticks: after one bad read each later call returns 0 bytes, which the
            // reader sees as the end of the data. The flag is what tells a broken read from a real
            // end once AddFile returns.
            if (failed || f.ReadBin(reinterpret_cast<char*>(into), want, &got) != NoError) {
                failed = true;
                return 0;
            }
            done += got;
            return std::min<std::size_t>(got, want);
        };
        source.rewind = [&] {
            failed = failed || f.SetDataPosition(0) != NoError;
            // The count restarts with each pass, so the error message gives the position within
            // the pass that failed and not the sum of both.
            done = 0;
            return !failed;
        };
        // Copies taken before AddFile, which may extend the type list and the report. They are put
        // back if the file fails, so that it leaves no types or messages behind.
        const std::vector<SOSIOType> types = reader.oTypes;
        const std::size_t reported = reader.report.size();
        reader.AddFile(name, source);
        f.Close();
        if (failed) {
            // What was read of it goes: the file is not imported in part.
            reader.files.pop_back();
            reader.oTypes = types;
            reader.report.resize(reported);
            error = name + ": reading failed after " + std::to_string(done) + " bytes";
            return false;
        }
    }
    for (const auto& line : reader.report)
        ACAPI_WriteReport("%s", false, line.c_str());
    return true;
}

// Builds the table in which CreatePrim looks up its layer. Only included types get an entry, and a
// layer that does not exist yet is created here.
void SOSIFileCls::CreateLayers()
{
    layers.clear();
    for (const auto& t : reader.oTypes)
        if (t.include)
            layers.push_back({t.name, LayerNamed(t.name)});
}

// Fetches the default settings of each element type once. The element methods then copy these
// templates and change only what the record decides. A false return means that nothing can be
// created.
bool SOSIFileCls::InitData()
{
    const std::pair<API_Element*, API_ElemTypeID> templates[] = {
        {&hotspot_, API_ElemType_Hotspot}, {&line_, API_ElemType_Line},         {&arc_, API_ElemType_Arc},
        {&circle_, API_ElemType_Circle},   {&text_, API_ElemType_Text},         {&polyline_, API_ElemType_PolyLine},
        {&spline_, API_ElemType_Spline},   {&hatch_, API_ElemType_Hatch}};
    for (const auto& [element, type] : templates)
        if (!ImportElementDefaults(*element, type))
            return false;
    if (importMode == 0) {
        hotspot_.hotspot.pen = pointData.pen;
        line_.line.pen = breakPen;
        line_.line.ltypeInd = breakLineType;
        if (!maker_.Init(pointData.pen, pointData.layer, breakPen, breakLineType))
            return false;
    }
    return true;
}

// All or nothing: a single point outside the clip window rejects the whole list. Separators are
// skipped since they are markers within the list and not positions.
bool SOSIFileCls::InsideClip(const SOSICoords& pts) const
{
    for (const auto& p : pts)
        if (!IsSOSISeparator(p) && Clipped(p.x, p.y))
            return false;
    return true;
}

// Counts the rings before the first one that leaves the clip window. With rings 0 and 1 inside, 2
// outside and 3 inside the result is 2, and ring 3 is dropped too. An outline that is outside
// gives 0, hence no surface.
std::size_t SOSIFileCls::RingsInside(const std::vector<SOSICos>& rings) const
{
    std::size_t n = 0;
    while (n < rings.size() && InsideClip(rings[n]))
        ++n;
    return n;
}

bool SOSIFileCls::Hotspot(const SOSIPoint3& p)
{
    API_Element e = hotspot_;
    e.header.layer = layer_;
    e.hotspot.pen = pen_;
    e.hotspot.pos = {p.x - gOffset.x, p.y - gOffset.y};
    return Made(e, nullptr);
}

// The common end of the methods that build an element themselves. Pass filled as false when the
// memo could not be completed: its handles are then released and nothing is created. Only a
// successful creation raises the counter that CreateData uses to tell whether anything was made.
bool SOSIFileCls::Made(API_Element& e, API_ElementMemo* memo, bool filled)
{
    if (!filled) {
        ACAPI_DisposeElemMemoHdls(memo);
        return false;
    }
    if (VF_Element::Create(e, memo, memo != nullptr) != NoError)
        return false;
    ++createdElements;
    return true;
}

// The counterpart of Made for elements built by the maker. The guid comes by reference, so it is
// read here after the maker has written it, even though callers pass both in one call. The guids
// collected in made_ later form the group of a curve.
bool SOSIFileCls::Kept(bool made, const API_Guid& guid)
{
    if (!made)
        return false;
    made_.push_back(guid);
    ++createdElements;
    return true;
}

// Hands over the coordinates without subtracting the offset, unlike the methods that fill an
// element themselves.
bool SOSIFileCls::SurveyPoint(const SOSIPoint3& p)
{
    API_Guid guid = APINULLGuid;
    return Kept(maker_.Point(p.x, p.y, p.z, layer_, std::string_view(), false, pointData.codeNumber, std::string_view(),
                             &guid),
                guid);
}

bool SOSIFileCls::BreakLine(const SOSIPoint3& a, const SOSIPoint3& b)
{
    API_Guid guid = APINULLGuid;
    if (!Kept(maker_.Line(a.x, a.y, b.x, b.y, layer_, &guid), guid))
        return false;
    // The ends as the maker gave them to the host, for the crossing check.
    gOwnBreakLines.Add(guid, {a.x - gOffset.x, a.y - gOffset.y}, {b.x - gOffset.x, b.y - gOffset.y});
    return true;
}

bool SOSIFileCls::Line(const SOSIPoint3& a, const SOSIPoint3& b)
{
    API_Element e = line_;
    e.header.layer = layer_;
    e.line.pen = pen_;
    e.line.begC = {a.x - gOffset.x, a.y - gOffset.y};
    e.line.endC = {b.x - gOffset.x, b.y - gOffset.y};
    return Made(e, nullptr);
}

bool SOSIFileCls::Polyline(const SOSICoords& pts)
{
    API_Element e = polyline_;
    e.header.layer = layer_;
    e.polyLine.pen = pen_;
    e.polyLine.ltypeInd = lineType_;
    std::vector<API_Coord> c;
    for (const auto& p : pts) {
        const API_Coord q{p.x - gOffset.x, p.y - gOffset.y};
        // Drops a point that lies within 1e-7 of the last kept one in both x and y; height plays
        // no part. Points that differ only in z therefore become one.
        if (c.empty() || std::fabs(c.back().x - q.x) > 1e-7 || std::fabs(c.back().y - q.y) > 1e-7)
            c.push_back(q);
    }
    // A curve whose points all coincide has no length to draw and counts as a failed record.
    if (c.size() < 2)
        return false;
    API_ElementMemo memo{};
    const bool filled = PolygonMemo(e, memo, {c});
    return Made(e, &memo, filled);
}

bool SOSIFileCls::Arc(const SOSIArc& arc, bool circle)
{
    API_Element e = circle ? circle_ : arc_;
    e.header.layer = layer_;
    e.arc.pen = pen_;
    e.arc.ltypeInd = lineType_;
    e.arc.origC = {arc.cx - gOffset.x, arc.cy - gOffset.y};
    e.arc.r = arc.r;
    e.arc.ratio = 1.0;
    e.arc.angle = 0.0;
    e.arc.reflected = false;
    // The host runs arcs counter-clockwise from the first angle to the second.
    double a0 = arc.start, a1 = arc.start + arc.sweep;
    if (arc.sweep < 0)
        std::swap(a0, a1);
    const double twoPi = 2.0 * std::numbers::pi;
    // The inner fmod can be negative, so a full turn is added and the remainder taken again to
    // land in 0 to 2π: -30° becomes 330°. The end may then be smaller than the start, as with 350°
    // to 10°, which runs counter-clockwise through zero.
    a0 = std::fmod(std::fmod(a0, twoPi) + twoPi, twoPi);
    a1 = std::fmod(std::fmod(a1, twoPi) + twoPi, twoPi);
    e.arc.begAng = circle ? 0.0 : a0;
    e.arc.endAng = circle ? twoPi : a1;
    e.arc.whole = circle;
    return Made(e, nullptr);
}

bool SOSIFileCls::Spline(const SOSIData& rec)
{
    SOSICoords anchors;
    std::vector<SOSIBezierDir> dirs;
    SOSIReader::SplineFromBEZIER(rec, anchors, dirs);
    if (anchors.size() < 2)
        return false;
    API_Element e = spline_;
    e.header.layer = layer_;
    e.spline.pen = pen_;
    e.spline.ltypeInd = lineType_;
    e.spline.closed = false;
    API_ElementMemo memo{};
    // Spline anchors are stored from index 0, so there is no spare slot as in the polygon memo.
    // Directions and anchors run in parallel, one direction for each anchor.
    memo.coords = NewHandle<API_Coord>(anchors.size());
    memo.bezierDirs = NewHandle<API_SplineDir>(anchors.size());
    if (memo.coords == nullptr || memo.bezierDirs == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const SOSIPoint3& a = anchors[i];
        const SOSIBezierDir& d = dirs[i];
        (*memo.coords)[i] = {a.x - gOffset.x, a.y - gOffset.y};
        // The handles as lengths along one direction: the outgoing one, or the
        // incoming one at the last anchor.
        const double inLen = std::hypot(a.x - d.inX, a.y - d.inY);
        const double outLen = std::hypot(d.outX - a.x, d.outY - a.y);
        // Handles of length zero have no direction of their own, so the angle stays 0 when both
        // are missing. An anchor at (0,0) with its outgoing handle at (3,4) gets length 5 and an
        // angle of about 53°, in radians.
        double ang = 0.0;
        if (outLen > 0.0)
            ang = std::atan2(d.outY - a.y, d.outX - a.x);
        else if (inLen > 0.0)
            ang = std::atan2(a.y - d.inY, a.x - d.inX);
        (*memo.bezierDirs)[i] = {inLen, outLen, ang};
    }
    return Made(e, &memo);
}

bool SOSIFileCls::Text(const SOSIData& rec)
{
    API_Element e = text_;
    e.header.layer = layer_;
    e.text.pen = pen_;
    const SOSIPoint3& p = rec.coords[0];
    e.text.loc = {p.x - gOffset.x, p.y - gOffset.y};
    e.text.angle = 0.0;
    // With three or more points the text runs in the direction from the third point to the second:
    // (10,0) to (10,5) gives 90°. If the two are closer than 1e-5 in both x and y the direction
    // means nothing and the text stays level. Negative angles are moved up by a full turn.
    if (rec.coords.size() >= 3) {
        const double dx = rec.coords[1].x - rec.coords[2].x, dy = rec.coords[1].y - rec.coords[2].y;
        if (std::fabs(dx) >= 1e-5 || std::fabs(dy) >= 1e-5) {
            e.text.angle = std::atan2(dy, dx);
            if (e.text.angle < 0)
                e.text.angle += 2.0 * std::numbers::pi;
        }
    }
    // The lines joined by line feeds, in UTF-8; the host counts the line
    // starts in the same bytes.
    std::string content;
    for (std::size_t i = 0; i < rec.texts.size(); ++i)
        content += (i ? "\n" : "") + rec.texts[i];
    API_ElementMemo memo{};
    // The extra byte holds the closing zero. It also keeps the count above zero for an empty text,
    // for which NewHandle would otherwise return null.
    memo.textContent = NewHandle<char>(content.size() + 1);
    if (memo.textContent == nullptr)
        return false;
    std::memcpy(*memo.textContent, content.c_str(), content.size() + 1);
    return Made(e, &memo);
}

bool SOSIFileCls::Hatch(const std::vector<SOSICos>& rings)
{
    // One fill per surface: its first ring the outline, the others its holes,
    // so an island shows the ground beneath it.
    std::vector<std::vector<API_Coord>> contours;
    for (const auto& ring : rings) {
        std::vector<API_Coord> c;
        for (const auto& p : ring)
            if (!IsSOSISeparator(p))
                c.push_back({p.x - gOffset.x, p.y - gOffset.y});
        // Four entries are the least for a closed ring, three corners and the repeated first one.
        // The last entry is overwritten with the first so that the contour closes exactly, without
        // a rounding gap.
        if (c.size() >= 4) {
            c.back() = c.front();
            contours.push_back(std::move(c));
        }
    }
    if (contours.empty())
        return false;
    API_Element e = hatch_;
    e.header.layer = layer_;
    e.hatch.contPen = pen_;
    e.hatch.fillPen = pen_;
    API_ElementMemo memo{};
    const bool filled = PolygonMemo(e, memo, contours);
    return Made(e, &memo, filled);
}

// Makes the elements of one record. True also covers a record left out because of the clip window
// or an unhandled type; false means a failure and is counted by CreateData.
bool SOSIFileCls::CreatePrim(const SOSIData& rec)
{
    // The fallback for a type without an entry in the layer table. Layer, pen and line type are
    // set anew for each record, so nothing carries over from the one before.
    layer_ = 1;
    for (const auto& l : layers)
        if (SameIgnoringCase(l.name, rec.objType)) {
            layer_ = l.index;
            break;
        }
    pen_ = defaultPen;
    lineType_ = defaultLineType;
    asBreakLines_ = false;
    if (const SOSIOType* t = reader.FindType(rec.objType); t && t->include) {
        if (t->ownPen)
            pen_ = t->pen;
        asBreakLines_ = t->asBreakLines;
        if (asBreakLines_)
            lineType_ = t->lineType;
    }
    // The range test relies on the arc and circle codes standing next to each other in the
    // enumeration. In object mode those kinds go on to the switch, because their geometry must be
    // worked out before ArcObject can use it.
    const bool arcKind = rec.typeCode >= kSOSIBue && rec.typeCode <= kSOSISirkelP;
    if (importMode == 1 && !arcKind)
        return ObjectOfRecord(rec);
    const auto& c = rec.coords;
    switch (rec.typeCode) {
    case kSOSIPunkt:
        if (!InsideClip({c[0]}))
            return true;
        return importMode == 0 ? SurveyPoint(c[0]) : Hotspot(c[0]);
    case kSOSISverm:
        // A cluster is clipped point by point: those outside are skipped and the rest are still
        // made, whereas a line or curve is dropped as a whole.
        for (const auto& p : c)
            if (InsideClip({p}) && !Hotspot(p))
                return false;
        return true;
    case kSOSILinje:
        if (!InsideClip(c))
            return true;
        return c.size() == 2 ? Line(c[0], c[1]) : Polyline(c);
    case kSOSIKurve: {
        if (!InsideClip(c))
            return true;
        if (importMode != 0)
            return Polyline(c);
        // A closed curve repeats its first point at the end, and that repeat must not become a
        // second survey point. Five entries give four points, while the break lines below still
        // use all five and so make four segments, the closing one included.
        const std::size_t n = rec.IsClosed() ? c.size() - 1 : c.size();
        // Emptied for each curve, since single survey points add to the list as well and would
        // otherwise end up in this curve's group.
        made_.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (!SurveyPoint(c[i]))
                return false;
        if (asBreakLines_)
            for (std::size_t i = 0; i + 1 < c.size(); ++i)
                if (!BreakLine(c[i], c[i + 1]))
                    return false;
        // The points and break lines of one curve move together.
        if (groupElements && made_.size() > 1) {
            GS::Array<API_Guid> guids;
            for (const API_Guid& g : made_)
                guids.Push(g);
            // A failed grouping marks the record as failed, although its points and lines exist by
            // then and remain counted as created.
            if (ACAPI_Element_Tool(guids, 'GRUP') != NoError)
                return false;
        }
        return true;
    }
    case kSOSIBue:
    case kSOSIBueP:
    case kSOSISirkel:
    case kSOSISirkelP: {
        SOSIArc arc;
        const bool circle = rec.typeCode >= kSOSISirkel;
        if (!(circle ? SOSIReader::CircleOf(rec, arc) : SOSIReader::ArcFromBUE(rec, arc)))
            return false;
        if (importMode == 1)
            return ArcObject(rec, arc);
        // The arc is clipped by points sampled along it, because it can bulge out of the window
        // between ends that lie inside. The Bezier case below does the same.
        if (!InsideClip(arc.Points(36)))
            return true;
        return Arc(arc, circle);
    }
    case kSOSIBezier:
        if (!InsideClip(SOSIReader::SplineCosByNSubs(rec, 36)))
            return true;
        return Spline(rec);
    case kSOSITekst:
        if (!InsideClip({c[0]}))
            return true;
        return Text(rec);
    case kSOSIFlate: {
        const std::size_t inside = RingsInside(rec.rings);
        // A surface with no usable ring is skipped as clipped and not reported as a failure.
        // Otherwise only the leading rings inside the window go into the fill.
        return inside == 0 || Hatch({rec.rings.begin(), rec.rings.begin() + std::ptrdiff_t(inside)});
    }
    default:
        return true;
    }
}

// Two results: created tells whether at least one element was made, the return value whether all
// went without failure. Both created and a false return can occur together, so callers have to
// look at each. An empty reader returns true with nothing created.
bool SOSIFileCls::CreateData(bool& created, bool consume)
{
    created = false;
    failedPrims = 0;
    createdElements = 0;
    if (reader.data.empty())
        return true;
    // Must come before the records are processed, as CreatePrim finds its layer only through this
    // table.
    CreateLayers();
    bool clearSheet = false;
    if (importMode == 2 && newWorksheet) {
        const VF_CString ref = gMain.globalData.worksheetRef.ToCStr(VF_String::EncUTF8);
        const VF_CString name = gMain.globalData.worksheetName.ToCStr(VF_String::EncUTF8);
        bool existed = false;
        if (!CreateWorkSheet(existed, ref.Get() != nullptr ? ref.Get() : "", name.Get() != nullptr ? name.Get() : ""))
            return false;
        // Only a worksheet that was already there can hold old content, and it is cleared only if
        // the user did not ask to keep it. The deletion waits until the undoable command below.
        clearSheet = existed && !keepWorksheetContent;
    }
    if (!InitData())
        return false;
    const std::int64_t before = createdElements;
    gIsCreating = true;
    // The elements about to be made, as the records tell (a curve of the
    // terrain input: a point per vertex and a line per segment): the list of
    // the add-on's own is taken once at its size, not copied as it grows.
    std::size_t expected = 0;
    for (const auto& rec : reader.data) {
        if (importMode == 0 && rec.typeCode == kSOSIKurve) {
            const SOSIOType* t = reader.FindType(rec.objType);
            // An estimate that may run slightly high: a break-line curve of 10 vertices counts 20,
            // for 10 points and at most 10 segments. Half of the total is then the size for the
            // break-line list.
            expected += rec.coords.size() * (t != nullptr && t->include && t->asBreakLines ? 2 : 1);
        } else {
            expected += rec.typeCode == kSOSISverm ? rec.coords.size() : 1;
        }
    }
    gIsCreating.Expect(expected);
    gOwnBreakLines.Start(importMode == 0 ? expected / 2 : 0);
    const long count = static_cast<long>(reader.data.size());
    short phases = 1;
    InitPrg(phases);
    ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), [&]() -> GSErrCode {
        VF_String name = DlgFrame::GetString(32540, 168) + VF_String(" ", VF_String::EncASCII) +
                         VF_String(std::to_string(count).c_str(), VF_String::EncASCII);
        int steps = static_cast<int>(std::min<long>(count, 0x7FFFFFFF));
        SetPrgPhase(name, steps);
        if (clearSheet) {
            // The user chose to replace what the worksheet held.
            GS::Array<API_Guid> old;
            if (ACAPI_Element_GetElemList(API_ElemType_None, &old) == NoError && old.GetSize() > 0)
                ACAPI_Element_Delete(old);
        }
        PrgStepper stepper(count);
        for (long i = 0; i < count; ++i) {
            // When the stepper says stop, the loop ends but the command still succeeds: elements
            // made so far stay, and the records not reached are not counted as failures.
            if (!stepper.Step(i + 1))
                break;
            SOSIData& rec = reader.data[static_cast<std::size_t>(i)];
            if (!CreatePrim(rec))
                ++failedPrims;
            // Frees each record as soon as it is done, which keeps memory down on large imports.
            // The list keeps its length but has lost its content, so pass consume only if the
            // records are not needed again.
            if (consume)
                rec = SOSIData();
        }
        return NoError;
    });
    ClosePrg();
    created = createdElements > before;
    // With nothing made, the creation flag and the break-line list are reset at once. After a
    // successful import both are left set when this method returns.
    if (!created) {
        gIsCreating = false;
        gOwnBreakLines.Clear();
    }
    if (failedPrims > 0) {
        // Said even when other records were made: a silent partial import
        // would look complete.
        ACAPI_WriteReport("SOSI import: %ld of %ld records could not be made.", false, failedPrims, count);
        if (!created)
            Errors(kErrOperation);
    }
    return failedPrims == 0;
}

// ---- kept choices --------------------------------------------------------------

// The object types' choices the user made, kept between imports by name.
std::vector<SOSIOType> gSOSIOTypes;

// Lays the kept choices over the types just read, matched by exact name. Types without a kept
// entry keep their values, and kept entries for types not in the list are ignored.
void SOSIFileCls::GlobalsToLocal(std::vector<SOSIOType>& types)
{
    for (const SOSIOType& kept : gSOSIOTypes)
        for (SOSIOType& t : types)
            if (t.name == kept.name) {
                // Whether a type belongs to the terrain comes from the current list and not from
                // the kept copy, so it is saved across the assignment.
                const bool terrain = t.terrainType;
                t = kept;
                t.terrainType = terrain;
                break;
            }
}

void SOSIFileCls::LocalToGlobals() const
{
    for (const SOSIOType& t : reader.oTypes) {
        // In terrain mode with the short list these types were not shown, so the user made no
        // choice on them. Storing them would overwrite choices kept from an earlier import.
        if (importMode == 0 && !allTypes && !t.terrainType)
            continue;
        auto it = std::find_if(gSOSIOTypes.begin(), gSOSIOTypes.end(),
                               [&](const SOSIOType& k) { return k.name == t.name; });
        if (it != gSOSIOTypes.end())
            *it = t;
        else
            gSOSIOTypes.push_back(t);
    }
    // Keeps the global list in order of name by byte value, whatever order the types were met in.
    std::stable_sort(gSOSIOTypes.begin(), gSOSIOTypes.end(),
                     [](const SOSIOType& a, const SOSIOType& b) { return a.name < b.name; });
}
