#include "addon/3_import/base/BaseFile.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/3_import/base/CellIndex.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <type_traits>

double UnitFactor(short code)
{
    switch (code) {
    case 1: return 0.01;
    case 2: return 0.001;
    case 3: return 0.3048;
    case 4: return 0.0254;
    default: return 1.0;
    }
}

BaseFileCls::BaseFileCls()
{
    ResetExtent();
    BaseFileCls::Reset();
}

BaseFileCls::~BaseFileCls() { CloseFile(); }

void BaseFileCls::Reset()
{
    fileKind = kFileNone;
    CloseFile();
    fileLength = 0;
    readPos = 0;
    pointData.pen = 0;
    pointData.layer = 0;
    pointData.codePrefix = VF_String();
    pointData.codeNumber = 0;
    pointData.level = 0;
    pointData.comment = VF_String();
    nearDistance = 0.1;
    ResetExtent();
    origin = {0.0, 0.0};
    clipOn = false;
    std::fill(std::begin(clip), std::end(clip), 0.0);
    pointsRead = 0;
    pointsRetained = 0;
    readAgain = false;
    rowsSkipped = 0;
    firstSkippedLine = 0;
}

void BaseFileCls::ResetExtent()
{
    extent[0] = extent[1] = kExtentStart;
    extent[2] = extent[3] = -kExtentStart;
}

void BaseFileCls::OriginFromOffset() { origin = gOffset; }

void BaseFileCls::SetPointData(PointData& data) { pointData = data; }

bool BaseFileCls::HasExtension(const VF_String& path, const char* extension)
{
    const VF_CString c = path.ToCStr(VF_String::EncUTF8);
    const std::string s = c.Get() != nullptr ? c.Get() : "";
    const std::size_t dot = s.rfind('.');
    const std::size_t slash = s.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = s.substr(dot + 1);
    const std::size_t n = std::strlen(extension);
    if (ext.size() != n || n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(ext[i])) != std::toupper(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

const char* BaseFileCls::KindExtension() const
{
    switch (fileKind) {
    case kFileText: return "TXT";
    case kFileGrid: return "ASC";
    case kFileDXF: return "DXF";
    case kFileSOSI: return "SOS";
    default: return "";
    }
}

bool BaseFileCls::AskForFile(bool& cancelled)
{
    cancelled = false;
    const char* filter = "";
    const char* extension = KindExtension();
    switch (fileKind) {
    case kFileText: filter = "Text Files (*.txt)"; break;
    case kFileGrid: filter = "ASC Files (*.asc)"; break;
    case kFileDXF: filter = "DXF Files (*.dxf)"; break;
    case kFileSOSI: filter = "SOSI Files (*.sos)"; break;
    default: break;
    }
    VF_Location chosen;
    if (!VF_Dialog::OpenFile(chosen, filter, extension, 'TEXT', DlgFrame::GetString(32540, 2), nullptr)) {
        cancelled = true;
        return true;
    }
    file = chosen;
    return HasExtension(file.GetPOSIXPath(), extension);
}

std::string BaseFileCls::FileName() const
{
    const VF_CString c = file.GetPOSIXPath().ToCStr(VF_String::EncUTF8);
    const std::string s = c.Get() != nullptr ? c.Get() : "";
    const std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

bool BaseFileCls::OpenFile(std::string& error)
{
    CloseFile();
    auto f = std::make_unique<IO::File>(static_cast<IO::Location>(file), IO::File::Fail);
    std::uint64_t length = 0;
    if (f->GetStatus() != NoError || f->Open(0) != NoError) {
        error = FileName() + ": the file cannot be opened";
        return false;
    }
    if (f->GetDataLength(&length) != NoError) {
        f->Close();
        error = FileName() + ": the file's length cannot be read";
        return false;
    }
    file_ = std::move(f);
    fileLength = static_cast<std::int64_t>(length);
    readPos = 0;
    return true;
}

void BaseFileCls::CloseFile()
{
    if (file_ != nullptr) {
        file_->Close();
        file_.reset();
    }
}

bool BaseFileCls::ReadHead(std::size_t count, std::string& out, std::string& error)
{
    out.clear();
    if (file_ == nullptr) {
        error = FileName() + ": the file is not open";
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(fileLength, static_cast<std::int64_t>(count)));
    out.resize(n);
    std::uint32_t got = 0;
    if (file_->SetDataPosition(0) != NoError || (n > 0 && file_->ReadBin(out.data(), static_cast<std::uint32_t>(n), &got) != NoError)) {
        out.clear();
        error = FileName() + ": the file cannot be read";
        return false;
    }
    out.resize(got);
    return true;
}

template <class Bytes>
bool BaseFileCls::ReadInto(Bytes& out, int parts, const std::function<bool(int)>& step, std::string& error)
{
    out.clear();
    if (file_ == nullptr) {
        error = FileName() + ": the file is not open";
        return false;
    }
    if (file_->SetDataPosition(0) != NoError) {
        error = FileName() + ": the file cannot be read";
        return false;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(fileLength);
    const std::uint64_t part = parts > 0 ? (length + parts - 1) / parts : length;
    // A part larger than one read can carry is read in several.
    constexpr std::uint64_t kMaxRead = std::uint64_t{1} << 30;
    if constexpr (std::is_same_v<Bytes, LargeBytes>) {
        // Every byte is written at once: the pages are mapped from the end
        // meanwhile.
        out.reserve(length);
        LargePages::FillFromEnd(out.data(), length);
    }
    out.resize(length);
    std::uint64_t done = 0;
    for (int k = 0; k < std::max(parts, 1); ++k) {
        std::uint64_t want = std::min(part, length - done);
        while (want > 0) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min(want, kMaxRead));
            std::uint32_t got = 0;
            if (file_->ReadBin(out.data() + done, n, &got) != NoError) {
                out.clear();
                error = FileName() + ": reading failed after " + std::to_string(done) + " bytes";
                return false;
            }
            done += got;
            want -= got;
            if (got < n) {  // the end came sooner than the length said
                want = 0;
                k = parts;
            }
        }
        readPos = static_cast<std::int64_t>(done);
        if (step && !step(k + 1)) {
            out.clear();
            error.clear();
            return false;
        }
    }
    out.resize(done);
    return true;
}

bool BaseFileCls::ReadAll(std::string& out, int parts, const std::function<bool(int)>& step, std::string& error)
{
    return ReadInto(out, parts, step, error);
}

bool BaseFileCls::ReadAll(LargeBytes& out, int parts, const std::function<bool(int)>& step, std::string& error)
{
    return ReadInto(out, parts, step, error);
}

bool BaseFileCls::ReadBlock(char* into, std::size_t room, std::size_t& got, std::string& error)
{
    got = 0;
    if (file_ == nullptr) {
        error = FileName() + ": the file is not open";
        return false;
    }
    if (readPos == 0 && file_->SetDataPosition(0) != NoError) {
        error = FileName() + ": the file cannot be read";
        return false;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(room, std::size_t{1} << 30));
    std::uint32_t read = 0;
    if (n > 0 && file_->ReadBin(into, n, &read) != NoError) {
        error = FileName() + ": reading failed after " + std::to_string(readPos) + " bytes";
        return false;
    }
    got = read;
    readPos += read;
    return true;
}

void BaseFileCls::ReportSkipped() const
{
    if (rowsSkipped > 0)
        ACAPI_WriteReport("%s: %ld rows without a number where a coordinate belongs were skipped (the first in line %ld)",
                          false, FileName().c_str(), rowsSkipped, firstSkippedLine);
    if (rowsShort > 0)
        ACAPI_WriteReport("%s: %ld rows with fewer fields than the layout takes were skipped (the first in line %ld)",
                          false, FileName().c_str(), rowsShort, firstShortLine);
}

// ---------------------------------------------------------------------------
// Element creation

namespace {

// The current story; false when the host cannot say (nothing is then
// placed: a story index made up here would put the survey nowhere).
bool CurrentStory(std::int16_t& story)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    const bool ok = ACAPI_Environment('GSTO', &info) == NoError;
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    story = info.actStory;
    return ok;
}

}  // namespace

bool ImportElementDefaults(API_Element& element, API_ElemTypeID type)
{
    std::memset(&element, 0, sizeof element);
    element.header.typeID = type;
    return ACAPI_Element_GetDefaults(&element, nullptr) == NoError;
}

ImportElementMaker::~ImportElementMaker()
{
    if (pointRecord_ != nullptr)
        BMKillHandle(pointRecord_);
    if (lineRecord_ != nullptr)
        BMKillHandle(lineRecord_);
}

bool ImportElementMaker::Init(std::int16_t pointPen, std::int32_t pointLayer, std::int16_t linePen, std::int32_t lineType)
{
    created_ = 0;
    std::int16_t story = 0;
    if (!ImportElementDefaults(hotspot_, API_ElemType_Hotspot) || !ImportElementDefaults(line_, API_ElemType_Line) ||
        !CurrentStory(story))
        return false;
    hotspot_.header.floorInd = story;
    hotspot_.header.layer = pointLayer;
    hotspot_.hotspot.pen = pointPen;
    hotspot_.hotspot.height = 0.0;
    line_.header.floorInd = story;
    line_.line.pen = linePen;
    line_.line.ltypeInd = lineType;
    point_ = hotspot_;
    std::memset(&record_, 0, sizeof record_);
    record_.dataVersion = UserData::kVersion;
    record_.platformSign = UserData::kPlatformSign;
    record_.flags = 0;
    // Nothing the creation calls changes the window: records are written
    // without a look at it for every element unless the 3D window shows (or
    // cannot be told), where each write goes to the floor plan and back.
    API_WindowTypeID window = API_WindowType_None;
    switchEach_ = VF_Database::WindowType(window) != NoError || window == API_WindowType_3D;
    // A break line's record is its code alone, the same for every line.
    if (pointRecord_ == nullptr)
        pointRecord_ = BMAllocateHandle(static_cast<GSSize>(UserData::kSize), ALLCLEAR, 0);
    if (lineRecord_ == nullptr) {
        lineRecord_ = BMAllocateHandle(static_cast<GSSize>(UserData::kSize), ALLCLEAR, 0);
        if (lineRecord_ != nullptr)
            UserData().WriteRecord(EntConstraint, *lineRecord_);
    }
    return pointRecord_ != nullptr && lineRecord_ != nullptr;
}

bool ImportElementMaker::Store(const API_Elem_Head& head, GSHandle handle, Entities kind)
{
    record_.dataHdl = handle;
    const auto write = [&] {
        if (ACAPI_Element_SetUserData(&head, &record_) != NoError) {
            lastError_ = APIERR_GENERAL;
            return false;
        }
        // The notifications then know the record without reading it back.
        gIsCreating.Wrote(head.guid, kind);
        return true;
    };
    if (!switchEach_)
        return write();
    PlanSwitch plan;
    if (!plan.Ok()) {
        lastError_ = APIERR_GENERAL;
        return false;
    }
    return write();
}

GSErrCode ImportElementMaker::Create(API_Element& e)
{
    if (switchEach_)
        return VF_Element::Create(e, nullptr, false);
    const GSErrCode err = ACAPI_Element_Create(&e, nullptr);
    if (err == NoError && gIsCreating)
        gIsCreating.Record(e.header.guid);
    return err;
}

bool ImportElementMaker::PlacePoint(double x, double y, std::int32_t layer, API_Guid* guid)
{
    // The hotspot's own bytes from the defaults: the host completes no
    // others of a hotspot, so the rest of point_ stays as Init left it.
    std::memcpy(static_cast<void*>(&point_), &hotspot_, sizeof(API_HotspotType));
    point_.header.guid = APINULLGuid;
    point_.header.layer = layer;
    point_.hotspot.pos.x = x - gOffset.x;
    point_.hotspot.pos.y = y - gOffset.y;
    if ((lastError_ = Create(point_)) != NoError)
        return false;
    ++created_;
    if (guid != nullptr)
        *guid = point_.header.guid;
    ACAPI_Element_AttachObserver(point_.header.guid, 0);
    return true;
}

bool ImportElementMaker::Point(double x, double y, double z, std::int32_t layer, std::string_view name,
                               bool appendNumber, std::int64_t number, std::string_view comment, API_Guid* guid)
{
    if (!PlacePoint(x, y, layer, guid))
        return false;
    UserData::ClearPointRecord(*pointRecord_);
    UserData::WritePointRecord(*pointRecord_, z, name, appendNumber, number, comment);
    return Store(point_.header, pointRecord_, EntPoint);
}

bool ImportElementMaker::Point(double x, double y, double z, std::int32_t layer, const VF_String& name, bool appendNumber,
                               std::int64_t number, const VF_String& comment, API_Guid* guid)
{
    if (!PlacePoint(x, y, layer, guid))
        return false;
    UserData data;
    data.name = name;
    data.level = z;
    data.composeName = appendNumber;
    data.number = number;
    data.comment = comment;
    UserData::ClearPointRecord(*pointRecord_);
    data.WriteRecord(EntPoint, *pointRecord_);
    return Store(point_.header, pointRecord_, EntPoint);
}

bool ImportElementMaker::Line(double x1, double y1, double x2, double y2, std::int32_t layer, API_Guid* guid)
{
    API_Element e = line_;
    e.header.guid = APINULLGuid;
    e.header.layer = layer;
    e.line.begC = {x1 - gOffset.x, y1 - gOffset.y};
    e.line.endC = {x2 - gOffset.x, y2 - gOffset.y};
    if ((lastError_ = Create(e)) != NoError)
        return false;
    ++created_;
    if (guid != nullptr)
        *guid = e.header.guid;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    return Store(e.header, lineRecord_, EntConstraint);
}

VF_String ImportUndoName() { return DlgFrame::GetString(32560, 2); }

std::vector<int> PhaseSteps(long count, long per)
{
    std::vector<int> steps(static_cast<std::size_t>(count / per), static_cast<int>(per));
    if (count % per != 0)
        steps.push_back(static_cast<int>(count % per));
    return steps;
}

namespace {

// Runs of a list of points: the list itself, a part at a time.
PointRuns ListRuns(std::span<const ImportPoint> points)
{
    return [points, at = std::size_t{0}](std::span<ImportPoint>) mutable {
        constexpr std::size_t kRun = 4096;
        const std::size_t n = std::min(kRun, points.size() - at);
        const std::span<const ImportPoint> run = points.subspan(at, n);
        at += n;
        return run;
    };
}

}  // namespace

bool CreateSurveyPoints(BaseFileCls& importer, std::span<const ImportPoint> points, const ImportTexts& texts,
                        bool ownNumbering)
{
    return CreateSurveyPoints(importer, points.size(), ListRuns(points), texts, ownNumbering);
}

bool CreateSurveyPoints(BaseFileCls& importer, std::size_t count, const PointRuns& runs, const ImportTexts& texts,
                        bool ownNumbering)
{
    ImportElementMaker maker;
    if (!maker.Init(importer.pointData.pen, importer.pointData.layer, 0, 0))
        return false;
    gIsCreating = true;
    gIsCreating.Expect(count);
    constexpr long kPhase = 100000;
    const std::vector<int> phases = PhaseSteps(static_cast<long>(count), kPhase);
    short phaseCount = static_cast<short>(std::min<std::size_t>(phases.size(), 32767));
    InitPrg(phaseCount);
    bool ok = true;
    PointData& settings = importer.pointData;
    ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), [&]() -> GSErrCode {
        // The points a run at a time; `room` for the runs written on the way.
        ImportPoint room[256];
        std::span<const ImportPoint> run;
        std::size_t taken = 0;  // of `run`
        // Another run once this one is used up; false when the runs end
        // before `count` points.
        const auto more = [&] {
            if (taken == run.size()) {
                run = runs(room);
                taken = 0;
            }
            return !run.empty();
        };
        std::size_t index = 0;
        for (std::size_t p = 0; p < phases.size(); ++p) {
            VF_String name = DlgFrame::GetString(32540, 168) + VF_String(" ", VF_String::EncASCII) +
                             VF_String(std::to_string(phases[p]).c_str(), VF_String::EncASCII) +
                             VF_String(" ", VF_String::EncASCII) + DlgFrame::GetString(32540, 51);
            int steps = phases[p];
            SetPrgPhase(name, steps);
            PrgStepper stepper(steps);
            const std::size_t end = index + static_cast<std::size_t>(steps);
            long step = 1;
            bool failed = false;
            while (index < end && !failed) {
                if (!more()) {
                    ok = false;
                    return NoError;
                }
                // The points of this run that belong to this phase.
                const std::size_t here = std::min(run.size() - taken, end - index);
                const ImportPoint* const first = run.data() + taken;
                std::size_t k = 0;
                for (; k < here; ++k, ++step) {
                    stepper.Step(step);
                    const ImportPoint& pt = first[k];
                    if (importer.Clipped(pt.x, pt.y))
                        continue;
                    // The file's codes and comments go to the records as the file's bytes.
                    const std::string_view commentText = texts.Get(pt.comment);
                    const bool made =
                        ownNumbering
                            ? maker.Point(pt.x, pt.y, pt.z, settings.layer, settings.codePrefix, true, settings.codeNumber,
                                          VF_String(commentText.data(), static_cast<unsigned>(commentText.size()),
                                                    VF_String::EncPlatform))
                            : maker.Point(pt.x, pt.y, pt.z, settings.layer, texts.Get(pt.code), false,
                                          settings.codeNumber, commentText);
                    if (!made) {
                        // The rest of this phase is given up; the next phases still run.
                        ok = false;
                        failed = true;
                        ++k;
                        break;
                    }
                    if (ownNumbering)
                        settings.codeNumber = (settings.codeNumber + 1) % 100000;
                }
                taken += k;
                index += k;
            }
            // What is left of a phase given up.
            while (index < end) {
                if (!more())
                    return NoError;
                const std::size_t skip = std::min(run.size() - taken, end - index);
                taken += skip;
                index += skip;
            }
        }
        return NoError;
    });
    ClosePrg();
    if (maker.Created() == 0)
        gIsCreating = false;
    gMain.pointData.pen = settings.pen;
    gMain.pointData.layer = settings.layer;
    if (ownNumbering) {
        gMain.pointData.codePrefix = settings.codePrefix;
        gMain.pointData.codeNumber = settings.codeNumber;
    }
    ACAPI_Automate('RBLD');
    ACAPI_Automate('ZOOM');
    return ok;
}

// ---------------------------------------------------------------------------
// The text and grid importers' reading

namespace {

// Bytes of the file the options dialog previews: enough for its rows.
constexpr std::size_t kHeadBytes = 64 * 1024;

VF_String CountedPhase(long index, long count)
{
    const VF_String blank(" ", VF_String::EncASCII);
    return DlgFrame::GetString(32540, index) + blank + VF_String(std::to_string(count).c_str(), VF_String::EncASCII) +
           blank + DlgFrame::GetString(32540, 51);
}

}  // namespace

void PointFileCls::Reset()
{
    points.clear();
    texts.Clear();
}

bool PointFileCls::CreatePoints() { return CreateSurveyPoints(*this, PointCount(), Runs(), texts, ownNumbering); }

PointRuns PointFileCls::Runs() const { return ListRuns(points); }

bool PointFileCls::ReadFile(bool& cancelled)
{
    cancelled = false;
    pointsRead = 0;
    pointsRetained = 0;
    ResetExtent();
    std::string error;
    bool progressOpen = false;
    const auto fail = [&]() {
        CloseFile();
        if (progressOpen)
            ClosePrg();
        if (!error.empty())
            ACAPI_WriteReport("%s", false, error.c_str());
        Errors(static_cast<CodeErrs>(8));
        return false;
    };
    if (!OpenFile(error) || !ReadHead(kHeadBytes, head, error))
        return fail();
    // Nothing to set options for: said in the report window, and the import
    // ends as if cancelled, creating nothing.
    if (fileLength <= static_cast<std::int64_t>(head.size()) &&
        head.find_first_not_of(" \t\r\n") == std::string::npos) {
        CloseFile();
        ACAPI_WriteReport("%s: the file is empty; nothing was imported.", false, FileName().c_str());
        cancelled = true;
        return true;
    }
    guessPending = true;
    if (!ShowOptions()) {
        cancelled = true;
        CloseFile();
        return true;
    }
    short phases = 5;
    InitPrg(phases);
    progressOpen = true;
    VF_String name = DlgFrame::GetString(32540, 166);
    int steps = 20;
    SetPrgPhase(name, steps);
    LargeBytes bytes;
    const bool read = ReadAll(bytes, 20, [](int part) {
        SetPrgValue(part);
        return true;
    }, error);
    CloseFile();
    if (!read)
        return fail();
    int current = 1;
    const bool ok = Interpret(bytes, [&](int phase, long done, long total) {
        if (phase != current) {
            current = phase;
            VF_String phaseName;
            switch (phase) {
            case 2: phaseName = DlgFrame::GetString(32540, 224); break;
            case 3: phaseName = CountedPhase(227, total); break;
            case 4: phaseName = CountedPhase(167, total); break;
            default: phaseName = DlgFrame::GetString(32540, 228); break;
            }
            int phaseSteps = static_cast<int>(std::clamp<long>(total, 0, 0x7fffffff));
            SetPrgPhase(phaseName, phaseSteps);
        }
        SetPrgValue(done);
        return !PrgCancelled();
    }, error);
    if (!ok)
        return fail();
    ClosePrg();
    ReportSkipped();
    if (PointCount() == 0) {
        ACAPI_WriteReport("%s: no row holds a point with the chosen options; nothing was imported.", false,
                          FileName().c_str());
        cancelled = true;
    }
    return true;
}

long PointFileCls::CountRows(std::string_view bytes, const Progress& progress)
{
    constexpr long kParts = 20;
    if (progress)
        progress(2, 0, kParts);
    const std::size_t n = bytes.size();
    const std::size_t part = (n + kParts - 1) / kParts;
    const char* d = bytes.data();
    long rows = 0;
    for (long k = 0; k < kParts; ++k) {
        const std::size_t first = std::min(n, static_cast<std::size_t>(k) * part);
        const std::size_t last = std::min(n, first + part);
        if (last == first || std::memchr(d + first, '\r', last - first) == nullptr) {
            // No CR: the line ends are the LFs, counted in a loop the
            // compiler runs many bytes at a time.
            long lf = 0;
            for (std::size_t i = first; i < last; ++i)
                lf += d[i] == '\n';
            rows += lf;
        } else {
            for (std::size_t i = first; i < last; ++i)
                rows += d[i] == '\n' || (d[i] == '\r' && (i + 1 == n || d[i + 1] != '\n'));
        }
        if (progress)
            progress(2, k + 1, kParts);
    }
    if (n > 0 && d[n - 1] != '\n' && d[n - 1] != '\r')
        ++rows;
    return rows;
}

void PointFileCls::GuessRowOptions(std::string_view row, char blankSeparator)
{
    decimalMark = row.find('.') != std::string_view::npos ? 1 : (row.find(',') != std::string_view::npos ? 2 : 1);
    const auto count = [&](char c) { return std::count(row.begin(), row.end(), c); };
    if (count('\t') >= 2) {
        separatorMode = 1;
        separator = '\t';
    } else if (count(';') >= 2) {
        separatorMode = 2;
        separator = ';';
    } else if (count(' ') >= 2) {
        separatorMode = 3;
        separator = blankSeparator;
    } else {
        separatorMode = 1;
        separator = '\t';
    }
}

void PointFileCls::FilterPoints(const std::vector<std::size_t>& chunkEnds, const Progress& progress)
{
    const long steps = FilterSteps(chunkEnds, nearDistance);
    if (steps > 0 && progress)
        progress(5, 0, steps);
    const bool dropped = FilterNear(points, chunkEnds, texts, nearDistance, [&](long done, long all) {
        if (progress)
            progress(5, done, all);
    });
    pointsRetained = static_cast<long>(points.size());
    if (dropped) {
        ResetExtent();
        for (const auto& p : points)
            Widen(p.x, p.y);
    }
}

// ---------------------------------------------------------------------------
// The near filter

namespace {

// A point's place in the order of the filter: X as bits that sort as the
// numbers do (0 and -0 alike), its code, its place in the chunk.
struct SortKey {
    std::uint64_t x;
    std::uint32_t code;
    std::uint32_t at;
};

std::uint64_t OrderedBits(double v)
{
    if (v == 0)
        v = 0;  // -0 sorts as 0
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

double FromOrderedBits(std::uint64_t u)
{
    u = (u >> 63) != 0 ? u & ~(std::uint64_t{1} << 63) : ~u;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// The filter's one work area, taken once for the largest run and shared by
// every run: its sort keys and the radix sort's second array of keys, which
// the kept points take over once the sweep is done (a point is the size of
// two keys). Fresh memory costs more than the sorting, and only the part a
// run uses is ever touched.
class FilterArea {
public:
    explicit FilterArea(std::size_t most) : bytes_(most * kPerPoint) { data_ = ImportMemory::AllocateBytes(bytes_); }
    ~FilterArea() { ImportMemory::FreeBytes(data_, bytes_); }
    FilterArea(const FilterArea&) = delete;
    FilterArea& operator=(const FilterArea&) = delete;

    // For a run of n points (n no more than `most`).
    SortKey* Keys() const { return static_cast<SortKey*>(data_); }
    void* Rest(std::size_t n) const { return static_cast<char*>(data_) + n * sizeof(SortKey); }

private:
    static_assert(sizeof(ImportPoint) == 2 * sizeof(SortKey) && alignof(ImportPoint) <= alignof(SortKey));
    static constexpr std::size_t kPerPoint = 2 * sizeof(SortKey);
    std::size_t bytes_;
    void* data_;
};

// Sorts the keys by X, then by code text, then by place: a strict weak
// ordering, so the result is the one order every sort agrees on. The keys
// come in place order; a stable radix sort by X keeps that order among equal
// X, and only runs of equal X with differing codes are sorted again.
void SortKeys(SortKey* keys, void* room, std::size_t n, const ImportTexts& texts)
{
    // Counts of every byte of X in one pass; a byte all keys share moves nothing.
    std::vector<std::uint32_t> counts(8 * 256, 0);
    bool anyCode = false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t x = keys[k].x;
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<std::size_t>(b) * 256 + ((x >> (8 * b)) & 0xFF)];
        anyCode = anyCode || keys[k].code != 0;
    }
    SortKey* from = keys;
    SortKey* to = static_cast<SortKey*>(room);
    for (int b = 0; b < 8; ++b) {
        std::uint32_t* c = counts.data() + static_cast<std::size_t>(b) * 256;
        if (c[(from[0].x >> (8 * b)) & 0xFF] == n)
            continue;
        std::uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t here = c[v];
            c[v] = sum;
            sum += here;
        }
        for (std::size_t k = 0; k < n; ++k)
            ::new (static_cast<void*>(to + c[(from[k].x >> (8 * b)) & 0xFF]++)) SortKey(from[k]);
        std::swap(from, to);
    }
    if (from != keys)
        std::copy(from, from + n, keys);
    if (!anyCode)
        return;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        bool mixed = false;
        while (j < n && keys[j].x == keys[i].x) {
            mixed = mixed || keys[j].code != keys[i].code;
            ++j;
        }
        if (mixed)
            std::stable_sort(keys + i, keys + j,
                             [&](const SortKey& a, const SortKey& b) { return texts.Get(a.code) < texts.Get(b.code); });
        i = j;
    }
}

// The kept points of one column of the sweep by their rows: row -> chain.
class ColumnCells {
public:
    struct Kept {
        double x, y;
        std::uint32_t next;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Clear()
    {
        for (std::uint32_t s : used_)
            slots_[s].head = kNone;
        used_.clear();
        kept_.clear();
    }
    std::uint32_t Head(std::int64_t row) const
    {
        if (slots_.empty())
            return kNone;
        for (std::size_t i = Hash(row) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.head == kNone)
                return kNone;
            if (s.row == row)
                return s.head;
        }
    }
    const Kept& At(std::uint32_t k) const { return kept_[k]; }
    void Add(std::int64_t row, double x, double y)
    {
        if ((used_.size() + 1) * 2 > slots_.size())
            Grow();
        std::size_t i = Hash(row) & mask_;
        while (slots_[i].head != kNone && slots_[i].row != row)
            i = (i + 1) & mask_;
        Slot& s = slots_[i];
        if (s.head == kNone) {
            s.row = row;
            used_.push_back(static_cast<std::uint32_t>(i));
        }
        kept_.push_back({x, y, s.head});
        s.head = static_cast<std::uint32_t>(kept_.size() - 1);
    }

private:
    struct Slot {
        std::int64_t row = 0;
        std::uint32_t head = kNone;
    };
    static std::size_t Hash(std::int64_t row)
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(row) * 0x9E3779B97F4A7C15ull) >> 20);
    }
    void Grow()
    {
        const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        used_.clear();
        for (const Slot& o : old) {
            if (o.head == kNone)
                continue;
            std::size_t i = Hash(o.row) & mask_;
            while (slots_[i].head != kNone)
                i = (i + 1) & mask_;
            slots_[i] = o;
            used_.push_back(static_cast<std::uint32_t>(i));
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> used_;
    std::vector<Kept> kept_;
    std::size_t mask_ = 0;
};

// The sweep over the keys in order: a point is dropped when a kept point
// before it lies within d in X and in Y. A column starts at the first point
// more than d right of the last column's start, so a kept point within d in
// X lies in the point's own column or the one before, whatever the rounding
// (the differences compared are the same ones); only these two columns are
// held. In a column, rows of 2d leave three rows to look at with room for
// rounding. The kept keys move to the front; answers how many.
std::size_t Sweep(const ImportPoint* pts, SortKey* keys, std::size_t n, double d)
{
    ColumnCells columns[2];
    ColumnCells* before = &columns[0];
    ColumnCells* current = &columns[1];
    double columnStart = 0;
    const double rowSize = 2 * d;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k + 8 < n)
            __builtin_prefetch(&pts[keys[k + 8].at]);
        const double x = FromOrderedBits(keys[k].x);
        const double y = pts[keys[k].at].y;
        if (k == 0 || x - columnStart > d) {
            // A new column: the one before the last is out of reach.
            std::swap(before, current);
            current->Clear();
            columnStart = x;
        }
        const std::int64_t row = CellIndex::CellOf(y, rowSize);
        const auto near = [&](const ColumnCells& cells) {
            for (std::int64_t r = row - 1; r <= row + 1; ++r)
                for (std::uint32_t i = cells.Head(r); i != ColumnCells::kNone; i = cells.At(i).next)
                    if (std::fabs(x - cells.At(i).x) <= d && std::fabs(y - cells.At(i).y) <= d)
                        return true;
            return false;
        };
        if (near(*current) || near(*before))
            continue;
        current->Add(row, x, y);
        keys[kept++] = keys[k];
    }
    return kept;
}

// Sorts and sweeps the n points at `pts`; the kept ones, in the order of the
// sweep, go to `out` (which may overlap `pts`). Answers how many.
std::size_t FilterRun(ImportPoint* pts, std::size_t n, ImportPoint* out, const ImportTexts& texts, double d,
                      const FilterArea& area)
{
    if (n == 0)
        return 0;
    SortKey* keys = area.Keys();
    for (std::size_t k = 0; k < n; ++k)
        ::new (static_cast<void*>(keys + k)) SortKey{OrderedBits(pts[k].x), pts[k].code, static_cast<std::uint32_t>(k)};
    SortKeys(keys, area.Rest(n), n, texts);
    const std::size_t kept = Sweep(pts, keys, n, d);
    // The kept points fill the area from its end down: point k takes the
    // room of keys 2k and 2k + 1, which are read by then.
    ImportPoint* moved = static_cast<ImportPoint*>(static_cast<void*>(keys));
    for (std::size_t k = kept; k-- > 0;) {
        const std::uint32_t at = keys[k].at;
        ::new (static_cast<void*>(moved + k)) ImportPoint(pts[at]);
    }
    std::copy(moved, moved + kept, out);
    return kept;
}

}  // namespace

std::vector<std::size_t> EvenChunks(std::size_t count, std::size_t size)
{
    std::vector<std::size_t> ends;
    size = std::max<std::size_t>(size, 1);
    for (std::size_t end = size; end < count; end += size)
        ends.push_back(end);
    if (count > 0)
        ends.push_back(count);
    return ends;
}

long FilterSteps(const std::vector<std::size_t>& chunkEnds, double d)
{
    if (!(std::fabs(d) >= 1e-7) || chunkEnds.empty())
        return 0;
    return static_cast<long>(chunkEnds.size() + (chunkEnds.size() >= 2 ? 1 : 0));
}

bool FilterNear(LargeVector<ImportPoint>& points, const std::vector<std::size_t>& chunkEnds, const ImportTexts& texts,
                double d, const std::function<void(long, long)>& step)
{
    d = std::fabs(d);
    if (!(d >= 1e-7) || points.empty())
        return false;
    const long steps = FilterSteps(chunkEnds, d);
    const std::size_t n = points.size();
    long done = 0;
    std::size_t most = 0, first = 0;
    for (std::size_t end : chunkEnds) {
        end = std::clamp(end, first, n);
        most = std::max(most, end - first);
        first = end;
    }
    // The last pass over the kept points of every chunk may take them all.
    const FilterArea area(chunkEnds.size() >= 2 ? n : most);
    // Each chunk by itself; its kept points close up behind the earlier ones.
    std::size_t kept = 0;
    first = 0;
    for (std::size_t end : chunkEnds) {
        end = std::clamp(end, first, n);
        kept += FilterRun(points.data() + first, end - first, points.data() + kept, texts, d, area);
        first = end;
        if (step)
            step(++done, steps);
    }
    if (chunkEnds.size() >= 2) {
        // Near points that fell into different chunks.
        kept = FilterRun(points.data(), kept, points.data(), texts, d, area);
        if (step)
            step(++done, steps);
    }
    const bool dropped = kept < n;
    points.resize(kept);
    return dropped;
}
