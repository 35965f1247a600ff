#include "addon/3_import/shape/ShapeTerrain.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/shape/ShapeDlg.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_SegmentSweep.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/io/File.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

double gShapeH = 1.79769313486231e308;

namespace {

constexpr double kBig = 1.79769313486231e308;

struct Key {
    std::int64_t x, y;
    bool operator==(const Key&) const = default;
};
// Mixed in unsigned arithmetic: cells reach ±2^62 for the largest coordinates.
struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        return std::hash<std::uint64_t>()(std::uint64_t(k.x) * 1000003u ^ std::uint64_t(k.y));
    }
};

std::int64_t Cell(double v, double size)
{
    const double q = std::floor(v / size);
    if (!(q > -4e18))
        return -(std::int64_t(1) << 62);
    if (!(q < 4e18))
        return std::int64_t(1) << 62;
    return static_cast<std::int64_t>(q);
}

// A vertex the terrain can take: the file's doubles may be NaN, infinite or
// far beyond any survey, and such a vertex is left out before it reaches a
// grid cell or an extent (1e15, as for DXF coordinates, keeps every span
// and cell count of the grids finite).
bool Usable(const GISPoint& p)
{
    constexpr double kFar = 1e15;
    return std::fabs(p.x) <= kFar && std::fabs(p.y) <= kFar;
}

double RingArea(const std::vector<SHPCoord3>& c)
{
    if (c.size() < 3)
        return 0.0;
    // Relative to the first point, so survey coordinates keep their digits.
    double a = 0.0;
    for (std::size_t i = 1; i + 1 < c.size(); ++i)
        a += (c[i].x - c[0].x) * (c[i + 1].y - c[0].y) - (c[i + 1].x - c[0].x) * (c[i].y - c[0].y);
    return 0.5 * a;
}

bool NumberOf(std::string_view text, double& v)
{
    std::string t = text.empty() ? std::string("0") : std::string(text);
    const char* b = t.c_str();
    if (*b == '+')
        ++b;
    const auto r = std::from_chars(b, t.c_str() + t.size(), v);
    return r.ec == std::errc() && std::isfinite(v);
}

}  // namespace

SHPReadResult ShapeCls::ReadBytes(const std::uint8_t* shp, std::size_t shpSize, const std::uint8_t* dbfBytes,
                                  std::size_t dbfSize)
{
    hasTable = dbfBytes != nullptr && dbf.ReadDBFBytes(dbfBytes, dbfSize) == DBFReadResult::Ok;
    return gis.ReadSHPBytes(shp, shpSize);
}

void ShapeCls::DataToGISStructure(bool withPoints)
{
    shapes.clear();
    // The records of each type, counted first: the list is taken once at its
    // size (no copy of a million shapes through doubling), and a type the
    // file does not hold costs no pass over its records.
    std::array<std::size_t, 256> ofType{};
    for (std::size_t i = 0; i < gis.RecordCount(); ++i)
        ++ofType[static_cast<std::uint8_t>(gis.Record(i).shapeType)];
    std::size_t count = ofType[13] + ofType[3] + ofType[15] + ofType[5];
    if (withPoints)
        count += ofType[1] + ofType[11];
    shapes.reserve(count);
    auto take = [&](std::int32_t type) {
        if (ofType[static_cast<std::size_t>(type)] == 0)
            return;
        for (std::size_t i = 0; i < gis.RecordCount(); ++i) {
            const GISRecord r = gis.Record(i);
            if (r.shapeType != type)
                continue;
            SHPEntityData e;
            e.type = type;
            e.row = std::int64_t(r.recordNumber) - 1;  // the record number, not the list position
            const auto pts = gis.Points(r);
            const auto z = gis.Z(r);
            const bool hasZ = !z.empty();
            const auto height = [&](std::size_t k) { return hasZ && std::isfinite(z[k]) ? z[k] : 0.0; };
            if (type == 1 || type == 11) {
                if (pts.empty() || !Usable(pts[0]))
                    continue;
                e.position = {pts[0].x, pts[0].y, height(0)};
            } else {
                const auto starts = gis.PartStarts(r);
                for (std::size_t j = 0; j < starts.size(); ++j) {
                    const std::size_t from = std::size_t(starts[j]);
                    const std::size_t to = j + 1 < starts.size() ? std::size_t(starts[j + 1]) : pts.size();
                    SHPPolyData ring;
                    ring.coords.reserve(to - from);
                    for (std::size_t k = from; k < to && k < pts.size(); ++k)
                        if (Usable(pts[k]))
                            ring.coords.push_back({pts[k].x, pts[k].y, height(k)});
                    if (!ring.coords.empty())
                        e.rings.push_back(std::move(ring));
                }
                if (e.rings.empty())
                    continue;
            }
            shapes.push_back(std::move(e));
        }
    };
    take(13);
    take(3);
    take(15);
    take(5);
    if (withPoints) {
        take(1);
        take(11);
    }
}

void ShapeCls::CheckPolys()
{
    degenerateRings = 0;
    long dropped = 0;
    for (auto& s : shapes) {
        if (s.type != 5 && s.type != 15)
            continue;
        const std::size_t before = s.rings.size();
        s.rings.erase(std::remove_if(s.rings.begin(), s.rings.end(),
                                     [](const SHPPolyData& r) { return std::fabs(RingArea(r.coords)) < 0.001; }),
                      s.rings.end());
        degenerateRings += long(before - s.rings.size());
        if (s.rings.empty()) {
            s.state = 1;
            ++dropped;
        }
    }
    settings.shapeCount = long(shapes.size());
    settings.validCount = long(shapes.size()) - dropped;
}

void ShapeCls::ComputeExtent()
{
    double* e = settings.extent;
    e[0] = e[1] = kBig;
    e[2] = e[3] = -kBig;
    auto widen = [&](const SHPCoord3& p) {
        e[0] = std::min(e[0], p.x);
        e[1] = std::min(e[1], p.y);
        e[2] = std::max(e[2], p.x);
        e[3] = std::max(e[3], p.y);
    };
    for (const auto& s : shapes) {
        if (s.type == 1 || s.type == 11)
            widen(s.position);
        for (const auto& r : s.rings)
            for (const auto& p : r.coords)
                widen(p);
    }
    std::copy(e, e + 4, settings.clipWindow);
}

void ShapeCls::HeightsFromDBF()
{
    if (!hasTable || settings.heightField < 0)
        return;
    // The dialogs may have reordered the fields: each keeps its column.
    std::size_t column = std::size_t(settings.heightField);
    if (column < tableFields.size() && tableFields[column].column >= 0)
        column = std::size_t(tableFields[column].column);
    if (column >= dbf.FieldCount())
        return;
    for (auto& s : shapes) {
        if (s.row < 0 || s.row >= dbf.RecordCount())
            continue;
        double z = 0.0;
        if (!NumberOf(dbf.Cell(s.row, column), z))
            z = 0.0;
        s.position.z = z;
        for (auto& r : s.rings)
            for (auto& p : r.coords)
                p.z = z;
    }
}

void ShapeCls::FilterPolys()
{
    const double d = settings.filterDistance;
    if (d < 0.001)
        return;
    for (auto& s : shapes) {
        if (s.type != 3 && s.type != 13)
            continue;
        for (auto& r : s.rings) {
            if (r.coords.empty())
                continue;
            std::vector<SHPCoord3> kept{r.coords.front()};
            for (std::size_t i = 1; i < r.coords.size(); ++i)
                if (std::hypot(r.coords[i].x - kept.back().x, r.coords[i].y - kept.back().y) > d)
                    kept.push_back(r.coords[i]);
            const SHPCoord3& last = r.coords.back();
            if (std::hypot(last.x - kept.back().x, last.y - kept.back().y) > 1e-5)
                kept.push_back(last);
            r.coords.swap(kept);
        }
    }
}

void ShapeCls::FilterPoints()
{
    const double d = settings.filterDistance;
    if (d < 0.001)
        return;
    LargeVector<SHPEntityData> others, points;
    for (auto& s : shapes)
        ((s.type == 1 || s.type == 11) ? points : others).push_back(std::move(s));
    // Each point against the points kept before it, through a grid of cells
    // of the filter distance.
    std::unordered_map<Key, std::vector<SHPCoord3>, KeyHash> grid;
    for (auto& p : points) {
        const Key k{Cell(p.position.x, d), Cell(p.position.y, d)};
        bool near = false;
        for (std::int64_t dx = -1; dx <= 1 && !near; ++dx)
            for (std::int64_t dy = -1; dy <= 1 && !near; ++dy) {
                auto it = grid.find({k.x + dx, k.y + dy});
                if (it != grid.end())
                    for (const auto& q : it->second) {
                        const double ex = q.x - p.position.x, ey = q.y - p.position.y;
                        if (ex * ex + ey * ey < d * d) {
                            near = true;
                            break;
                        }
                    }
            }
        if (near)
            continue;
        grid[k].push_back(p.position);
        others.push_back(std::move(p));
    }
    shapes.swap(others);
}

void ShapeCls::ExtractPoints()
{
    coords.clear();
    const auto usable = [](const SHPEntityData& s) {
        return s.state != 1 && (s.type == 1 || s.type == 11 || s.type == 3 || s.type == 13 || s.type == 5 ||
                                s.type == 15);
    };
    std::size_t count = 0;
    for (const auto& s : shapes)
        if (usable(s)) {
            if (s.type == 1 || s.type == 11)
                ++count;
            else
                for (const auto& r : s.rings)
                    count += r.coords.size();
        }
    coords.reserve(count);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& s = shapes[i];
        if (s.state == 1)
            continue;
        if (s.type == 1 || s.type == 11) {
            coords.push_back({s.position.x, s.position.y, s.position.z, std::int64_t(i), -1, false});
            continue;
        }
        if (s.type != 3 && s.type != 13 && s.type != 5 && s.type != 15)
            continue;
        for (std::size_t r = 0; r < s.rings.size(); ++r)
            for (const auto& p : s.rings[r].coords)
                coords.push_back({p.x, p.y, p.z, std::int64_t(i), std::int32_t(r), false});
    }
}

void ShapeCls::ApplyZFilter()
{
    const double d = settings.filterDistance;
    if (!settings.thinPoints || d < 0.001 || coords.empty())
        return;
    double xmin = kBig, ymin = kBig, xmax = -kBig, ymax = -kBig;
    for (const auto& c : coords) {
        xmin = std::min(xmin, c.x);
        ymin = std::min(ymin, c.y);
        xmax = std::max(xmax, c.x);
        ymax = std::max(ymax, c.y);
    }
    // Cells at least the filter distance wide, counted in 64 bits; an extent
    // of no width is one cell.
    const double w = xmax - xmin, h = ymax - ymin;
    const double nx = std::floor(w / d), ny = std::floor(h / d);
    const double cw = nx >= 1.0 ? w / nx : std::max(w, d);
    const double ch = ny >= 1.0 ? h / ny : std::max(h, d);
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> grid;
    std::vector<Key> keys(coords.size());
    for (std::size_t i = 0; i < coords.size(); ++i) {
        keys[i] = {Cell(coords[i].x - xmin, cw), Cell(coords[i].y - ymin, ch)};
        grid[keys[i]].push_back(i);
    }
    std::vector<char> dropped(coords.size(), 0);
    for (std::size_t i = 0; i < coords.size(); ++i) {
        if (dropped[i])
            continue;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid.find({keys[i].x + dx, keys[i].y + dy});
                if (it == grid.end())
                    continue;
                for (std::size_t j : it->second) {
                    if (j <= i || dropped[j])
                        continue;
                    const double ex = coords[j].x - coords[i].x, ey = coords[j].y - coords[i].y,
                                 ez = coords[j].z - coords[i].z;
                    if (std::sqrt(ex * ex + ey * ey + ez * ez) < d)
                        dropped[j] = 1;
                }
            }
    }
    LargeVector<SHPMeshCoord> kept;
    kept.reserve(coords.size());
    for (std::size_t i = 0; i < coords.size(); ++i)
        if (!dropped[i])
            kept.push_back(coords[i]);
    coords.swap(kept);
}

void ShapeCls::MoveCutCoords()
{
    // The coordinates stay in file units (the elements take the offset off);
    // the clip window is in the same units, its borders widened by 1e-7.
    if (!settings.clip)
        return;
    const double* w = settings.clipWindow;
    LargeVector<SHPMeshCoord> kept;
    bool cut = false;
    for (auto c : coords) {
        if (c.x < w[0] - 1e-7 || c.x > w[2] + 1e-7 || c.y < w[1] - 1e-7 || c.y > w[3] + 1e-7) {
            cut = true;
            continue;
        }
        c.clippedBefore = cut;
        cut = false;
        kept.push_back(c);
    }
    coords.swap(kept);
}

void ShapeCls::ExtractConstraints()
{
    segments.clear();
    if (!settings.breakLines || coords.empty())
        return;
    // Consecutive coordinates of one part or ring, unless the clip window cut
    // the stretch between them. Counted first, so that the lists are taken
    // once at their size: no doubling through fresh memory, no clearing.
    const auto joins = [&](std::size_t i) {
        const SHPMeshCoord& a = coords[i];
        const SHPMeshCoord& b = coords[i + 1];
        return a.ring >= 0 && a.shape == b.shape && a.ring == b.ring && !b.clippedBefore &&
               !(a.x == b.x && a.y == b.y);
    };
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < coords.size(); ++i)
        count += joins(i) ? 1 : 0;
    if (count < 2) {
        for (std::size_t i = 0; i + 1 < coords.size(); ++i)
            if (joins(i))
                segments.push_back({std::int64_t(i), std::int64_t(i + 1), true});
        return;
    }
    // Each segment, in order, takes out the later ones that cross it (one
    // taken out takes out none). The pairs to compare come from a sweep, so
    // long, wide or diagonal lines cost no more than short ones. Only the
    // plan lines are made for it; the kept segments are listed once it is
    // done, in memory its work has given back (fresh pages cost as much as
    // the sweep on a large survey).
    std::vector<char> keep;
    {
        std::vector<VF_Segment2D> plan;
        plan.reserve(count);
        for (std::size_t i = 0; i + 1 < coords.size(); ++i)
            if (joins(i))
                plan.push_back({{coords[i].x, coords[i].y}, {coords[i + 1].x, coords[i + 1].y}});
        keep = VF_SegmentSweep::KeepFirstUncrossed(plan, [&](std::uint32_t i, std::uint32_t j) {
            API_Coord at;
            return plan[i].IntersectNoExt(plan[j], at) != 0;
        });
    }
    segments.reserve(static_cast<std::size_t>(std::count(keep.begin(), keep.end(), char(1))));
    for (std::size_t i = 0, k = 0; i + 1 < coords.size(); ++i)
        if (joins(i) && keep[k++] != 0)
            segments.push_back({std::int64_t(i), std::int64_t(i + 1), true});
}

bool ShapeCls::CreatePointsConstraints(bool releaseShapes)
{
    createdPoints = createdLines = failed = 0;
    ExtractPoints();
    if (releaseShapes)
        LargeVector<SHPEntityData>().swap(shapes);
    ApplyZFilter();
    MoveCutCoords();
    ExtractConstraints();
    ImportElementMaker maker;
    if (!maker.Init(pointData.pen, pointData.layer, breakPen, breakLineType)) {
        Errors(kErrOperation);
        return false;
    }
    gIsCreating = true;
    gIsCreating.Expect(coords.size() + segments.size());
    short phases = 2;
    InitPrg(phases);
    ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), [&]() -> GSErrCode {
        VF_String name = DlgFrame::GetString(32550, 4);
        int steps = static_cast<int>(std::min<std::size_t>(coords.size(), 0x7FFFFFFF));
        SetPrgPhase(name, steps);
        PrgStepper pointSteps(long(coords.size()));
        for (std::size_t i = 0; i < coords.size(); ++i) {
            pointSteps.Step(long(i + 1));
            const auto& c = coords[i];
            // No code, no comment.
            if (!maker.Point(c.x, c.y, c.z, pointData.layer, std::string_view(), false, pointData.codeNumber,
                             std::string_view())) {
                ++failed;
                return NoError;
            }
            ++createdPoints;
            gShapeH = std::min(gShapeH, c.z);
        }
        int lineSteps = static_cast<int>(std::min<std::size_t>(segments.size(), 0x7FFFFFFF));
        SetPrgPhase(name, lineSteps);
        PrgStepper segSteps(long(segments.size()));
        for (std::size_t i = 0; i < segments.size(); ++i) {
            segSteps.Step(long(i + 1));
            const auto& a = coords[std::size_t(segments[i].first)];
            const auto& b = coords[std::size_t(segments[i].second)];
            if (!maker.Line(a.x, a.y, b.x, b.y, breakLayer)) {
                ++failed;
                return NoError;
            }
            ++createdLines;
        }
        return NoError;
    });
    ClosePrg();
    if (createdPoints + createdLines == 0)
        gIsCreating = false;
    if (failed > 0) {
        // The host records the step as done either way: say what is missing.
        ACAPI_WriteReport("Shapefile import: stopped after %ld survey points and %ld break lines of %ld and %ld.",
                          false, createdPoints, createdLines, long(coords.size()), long(segments.size()));
        Errors(kErrOperation);
        return false;
    }
    return true;
}

namespace {

bool ReadWhole(const VF_Location& loc, std::vector<std::uint8_t>& out, std::string& error)
{
    BaseFileCls reader;
    reader.file = loc;
    if (!reader.OpenFile(error))
        return false;
    std::string bytes;
    const bool ok = reader.ReadAll(bytes, 1, [](int) { return true; }, error);
    reader.CloseFile();
    out.assign(bytes.begin(), bytes.end());
    return ok;
}

// Hands `read` a source over the file in large blocks, and its length: the
// readers keep what they need, not the file. False with a message when the
// file cannot be opened or reading fails.
bool ReadInBlocks(const VF_Location& loc, const std::function<void(const SHPByteSource&, std::uint64_t)>& read,
                  std::string& error)
{
    const VF_CString path = loc.GetPOSIXPath().ToCStr(VF_String::EncUTF8);
    const std::string name = path.Get() != nullptr ? path.Get() : "";
    IO::File f(static_cast<IO::Location>(loc), IO::File::Fail);
    std::uint64_t length = 0;
    if (f.GetStatus() != NoError || f.Open(0) != NoError || f.GetDataLength(&length) != NoError) {
        error = name.substr(name.rfind('/') + 1) + ": the file cannot be opened";
        return false;
    }
    bool failed = false;
    const SHPByteSource source = [&](std::uint8_t* into, std::size_t max) -> std::size_t {
        std::uint32_t got = 0;
        const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(max, std::size_t(1) << 30));
        if (f.ReadBin(reinterpret_cast<char*>(into), want, &got) != NoError) {
            failed = true;
            return 0;
        }
        return std::min<std::size_t>(got, want);
    };
    read(source, length);
    f.Close();
    if (failed)
        error = name.substr(name.rfind('/') + 1) + ": reading failed";
    return !failed;
}

// The open-file dialog until a ".shp" file is chosen; false on Cancel.
bool AskForSHPFile(VF_Location& chosen)
{
    while (true) {
        if (!VF_Dialog::OpenFile(chosen, "SHAPE Files (*.shp)", "SHP", 'TEXT', DlgFrame::GetString(32540, 2), nullptr))
            return false;
        if (BaseFileCls::HasExtension(chosen.GetPOSIXPath(), "SHP"))
            return true;
        VF_Dialog::ShowAlert(-1, DlgFrame::GetString(kErrorStrings, kErrTitle), DlgFrame::GetString(kErrorStrings, 69),
                             VF_String("", VF_String::EncASCII));
    }
}

// Says in the report window what the reader left out: malformed records and
// a file that ends inside a record. False, after saying so, when no record
// is left to import.
bool ReportLostRecords(const std::string& name, const GISCls& gis)
{
    if (gis.skippedRecords > 0)
        ACAPI_WriteReport("%s: %lld malformed records were left out.", false, name.c_str(),
                          static_cast<long long>(gis.skippedRecords));
    if (gis.truncated)
        ACAPI_WriteReport("%s: record %lld runs past the end of the file; it and anything after it were not read.",
                          false, name.c_str(), static_cast<long long>(gis.RecordCount()) + gis.skippedRecords + 1);
    if (gis.RecordCount() > 0)
        return true;
    ACAPI_WriteReport("%s: the file holds no shapes; nothing was imported.", false, name.c_str());
    return false;
}

}  // namespace

ShapeFiles ReadShapeFiles(ShapeCls& s)
{
    VF_Location shpLoc;
    if (!AskForSHPFile(shpLoc))
        return ShapeFiles::Cancelled;
    const VF_CString path = shpLoc.GetPOSIXPath().ToCStr(VF_String::EncUTF8);
    const std::string shpPath = path.Get() != nullptr ? path.Get() : "";
    const std::string stem = shpPath.substr(0, shpPath.size() - 3);
    std::vector<std::uint8_t> cpg;
    std::string error;
    bool ok = false;
    // The table beside it, in either case of its extension.
    for (const char* ext : {"dbf", "DBF"}) {
        if (ReadInBlocks(VF_Location(VF_String((stem + ext).c_str(), VF_String::EncUTF8)),
                         [&](const SHPByteSource& source, std::uint64_t length) {
                             s.hasTable = s.dbf.ReadDBF(source, length) == DBFReadResult::Ok;
                         },
                         error)) {
            ok = true;
            break;
        }
    }
    SHPReadResult read = SHPReadResult::Unreadable;
    if (!ok || !ReadInBlocks(shpLoc, [&](const SHPByteSource& source, std::uint64_t length) {
            read = s.gis.ReadSHP(source, length);
        }, error) || read == SHPReadResult::Unreadable) {
        if (!error.empty())
            ACAPI_WriteReport("%s", false, error.c_str());
        Errors(static_cast<CodeErrs>(8));
        return ShapeFiles::Failed;
    }
    if (!ReportLostRecords(shpPath.substr(shpPath.rfind('/') + 1), s.gis))
        return ShapeFiles::Cancelled;
    // The code page named beside the table, when there is one; a name longer
    // than any code page's is not one.
    std::string cpgError;
    std::string cpgText;
    for (const char* ext : {"cpg", "CPG"}) {
        if (ReadWhole(VF_Location(VF_String((stem + ext).c_str(), VF_String::EncUTF8)), cpg, cpgError)) {
            if (cpg.size() <= 64)
                cpgText.assign(cpg.begin(), cpg.end());
            break;
        }
    }
    s.textEncoding = DBFTextEncoding(cpgText, s.dbf.languageId);
    s.tableFields = s.dbf.fields;
    for (auto& f : s.tableFields) {
        // Field names are shown and matched with parameter descriptions as text.
        if (f.name.empty())
            continue;
        const VF_String name(f.name.c_str(), static_cast<unsigned int>(f.name.size()), s.textEncoding);
        const VF_CString utf8 = name.ToCStr(VF_String::EncUTF8);
        if (utf8.Get() != nullptr)
            f.name = utf8.Get();
    }
    s.settings.fields = &s.tableFields;
    return ShapeFiles::Read;
}

void ShapeMeshCommand()
{
    if (!gMain.SwitchToPlan(true))
        return;
    ShapeCls s;
    if (ReadShapeFiles(s) != ShapeFiles::Read)
        return;
    s.DataToGISStructure(true);
    // From here on the shapes hold all that is made: the main file's lists go
    // back now, the table once its heights are taken, and the shapes once
    // their coordinates are, so that the host's elements reuse their memory
    // instead of adding to it.
    s.gis = GISCls();
    s.CheckPolys();
    s.ComputeExtent();
    s.settings.filterDistance = 25.0;
    CSHPMeshDlg dlg;
    const bool confirmed = dlg.ShowDialog(&s.settings, &s.tableFields);
    if (!confirmed && !dlg.base.extraButton)
        return;
    gOffset = {s.settings.origin[0], s.settings.origin[1]};
    if (s.settings.heightsFromTable && s.settings.heightField >= 0)
        s.HeightsFromDBF();
    s.dbf = DBFTable();
    s.FilterPolys();
    s.FilterPoints();
    s.pointData = gMain.pointData;
    s.breakPen = gMain.constraintData.pen;
    s.breakLineType = gMain.constraintData.lineType;
    s.breakLayer = gMain.constraintData.layer;
    s.CreatePointsConstraints(true);
    ACAPI_Automate('ZOOM');
}

void ShapeImportCommand()
{
    SHAPEChooseDlg choose;
    choose.choice = 1;
    if (!choose.ShowDialog())
        return;
    if (choose.choice == 1)
        ShapeMeshCommand();
    else
        ShapeLoadCommand();
}
