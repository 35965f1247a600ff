// The common base of the importers that turn a survey file into input of the
// terrain model: the chosen file and its bytes, the survey-point settings, the
// near distance of the filters, the extent of the data read, the origin and
// clip window chosen after reading, and the counts. It also holds the one way
// the importers deliver terrain input: tagged hotspots for survey points and
// tagged 2D lines for break lines, placed at their file coordinates minus the
// project offset, all in one undoable step.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "addon/3_import/base/LargeVector.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/io/File.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The project's coordinate offset: a point read at (x, y) is placed at
// (x - gOffset.x, y - gOffset.y). Kept with the project; defined with the
// add-on's other globals.
extern API_Coord gOffset;

// The extent's start values: these exact numbers, not the largest double.
inline constexpr double kExtentStart = 1.79769313486231e308;

// Metres per file unit: 0 m, 1 cm, 2 mm, 3 ft, 4 in; any other code 1.
double UnitFactor(short code);

// The codes and comments of the points read, bytes of the platform encoding
// held end to end in one buffer: a point carries only their numbers, so a
// million points make no million small strings. Text 0 is the empty one.
class ImportTexts {
public:
    using Id = std::uint32_t;
    Id Add(std::string_view text)
    {
        if (text.empty() || ends_.size() >= kMaxTexts)
            return 0;
        bytes_.append(text);
        ends_.push_back(bytes_.size());
        return static_cast<Id>(ends_.size());
    }
    std::string_view Get(Id id) const
    {
        if (id == 0 || id > ends_.size())
            return {};
        const std::size_t begin = id >= 2 ? ends_[id - 2] : 0;
        return std::string_view(bytes_).substr(begin, ends_[id - 1] - begin);
    }
    std::string Text(Id id) const { return std::string(Get(id)); }
    void Clear()
    {
        bytes_.clear();
        ends_.clear();
    }
    // A small table is kept as it is; a large one is given back.
    void Reserve(std::size_t texts, std::size_t bytes)
    {
        ends_.reserve(texts);
        bytes_.reserve(bytes);
    }

private:
    static constexpr std::size_t kMaxTexts = 0xFFFFFFFFu;
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// One survey point read from a text file or a grid, in metres, with the
// numbers of its code and comment in the importer's texts.
struct ImportPoint {
    double x = 0, y = 0, z = 0;
    ImportTexts::Id code = 0;
    ImportTexts::Id comment = 0;
};

// The points of an import handed out in creation order, a run at a time:
// each call answers the next run, either written into `room` or held
// elsewhere (valid until the next call), and an empty run at the end.
using PointRuns = std::function<std::span<const ImportPoint>(std::span<ImportPoint> room)>;

enum FileKind : short { kFileNone = -1, kFileText = 0, kFileGrid = 1, kFileDXF = 2, kFileSOSI = 3 };

class BaseFileCls {
public:
    BaseFileCls();
    virtual ~BaseFileCls();
    BaseFileCls(const BaseFileCls&) = delete;
    BaseFileCls& operator=(const BaseFileCls&) = delete;

    virtual void Reset();

    // The host's file-open dialog for the file kind. Cancelled: flag set,
    // true. Otherwise true exactly when the chosen name ends in the kind's
    // extension (ignoring case; a "." in a folder name does not count).
    bool AskForFile(bool& cancelled);
    // The extension the file kind's import takes ("TXT"; "" for none).
    const char* KindExtension() const;
    void SetPointData(PointData& data);

    // The chosen file's extension test, apart from the dialog.
    static bool HasExtension(const VF_String& path, const char* extension);

    // --- the open file ---
    // Opens the chosen file for reading and measures it; false with the
    // reason in `error` (the file's name and the fault).
    bool OpenFile(std::string& error);
    void CloseFile();
    bool FileOpen() const { return file_ != nullptr; }
    // Reads up to `count` bytes from the start (for the options preview).
    bool ReadHead(std::size_t count, std::string& out, std::string& error);
    // Reads the whole open file in `parts` reads, calling `step` after each
    // (false from it stops the reading and answers false with no error).
    // A read that fails: false with the reason.
    bool ReadAll(std::string& out, int parts, const std::function<bool(int)>& step, std::string& error);
    // The same into a buffer of large pages, for files of many megabytes.
    bool ReadAll(LargeBytes& out, int parts, const std::function<bool(int)>& step, std::string& error);
    // Reads the next block of the open file, up to `room` bytes (0 at the
    // end); a read that fails: false with the reason.
    bool ReadBlock(char* into, std::size_t room, std::size_t& got, std::string& error);
    // The name of the chosen file (its last part), for messages.
    std::string FileName() const;

    // --- extent and clip ---
    void ResetExtent();
    void Widen(double x, double y)
    {
        if (x < extent[0]) extent[0] = x;
        if (y < extent[1]) extent[1] = y;
        if (x > extent[2]) extent[2] = x;
        if (y > extent[3]) extent[3] = y;
    }
    // Outside the clip window while clipping is on (its borders are inside).
    bool Clipped(double x, double y) const
    {
        return clipOn && (x < clip[0] || x > clip[2] || y < clip[1] || y > clip[3]);
    }
    // The origin the results dialog starts from: the project's offset, so an
    // untouched OK keeps it.
    void OriginFromOffset();

    short fileKind;
    VF_Location file;
    std::int64_t fileLength;
    std::int64_t readPos;
    PointData pointData;
    double nearDistance;
    double extent[4];  // x min, y min, x max, y max of the points read, metres
    API_Coord origin;
    bool clipOn;
    double clip[4];    // x min, y min, x max, y max, file coordinates
    long pointsRead;
    long pointsRetained;
    bool readAgain;
    // Rows or values that carried no number where one was needed: skipped,
    // counted, and reported once the reading ends.
    long rowsSkipped;
    long firstSkippedLine;
    // Rows with text but too few fields for the layout: skipped and reported
    // the same way, on a line of their own.
    long rowsShort = 0;
    long firstShortLine = 0;

protected:
    void ReportSkipped() const;

private:
    template <class Bytes>
    bool ReadInto(Bytes& out, int parts, const std::function<bool(int)>& step, std::string& error);
    std::unique_ptr<IO::File> file_;
};

// What the text and grid importers share: the row options of their dialogs,
// the file's first bytes for the preview, the points read with their texts,
// and the frame of their reading in five progress phases: 1 the file read in
// 20 parts, 2 rows, 3 fields, 4 interpretation, 5 the near filter.
class PointFileCls : public BaseFileCls {
public:
    static constexpr long kChunk = 200000;

    void Reset() override;
    // The points as survey points (see CreateSurveyPoints).
    bool CreatePoints();
    // The points read and kept, as CreatePoints makes them: by default the
    // ones in `points`; an importer may keep its points in a form of its own.
    virtual std::size_t PointCount() const { return points.size(); }
    virtual PointRuns Runs() const;
    // The whole reading with the options dialog: false after a reported
    // failure (error 8), true otherwise with `cancelled` set on a cancel.
    bool ReadFile(bool& cancelled);

    // Phases 2 to 5 report through this: a phase starts with done 0 and its
    // step count as total; false from it cancels (the points read so far
    // are kept and filtered). No host call but this one.
    using Progress = std::function<bool(int phase, long done, long total)>;

    bool guessPending = true;
    short unit = 0;
    bool ownNumbering = false;
    bool swapXY = false;
    int decimalMark = 1;
    int separatorMode = 1;
    char separator = '\t';
    long blankCount = 3;
    std::string head;                 // the first bytes of the file, for the preview
    LargeVector<ImportPoint> points;  // after filtering, in creation order
    ImportTexts texts;

    // The guess of the decimal mark and the separator from a data row: a
    // '.' (else a ',') sets the mark; two or more TABs, else semicolons,
    // else blanks set the separator, the blanks' mode taking
    // `blankSeparator` as its separator; TAB and '.' when the row tells
    // nothing.
    void GuessRowOptions(std::string_view row, char blankSeparator);

protected:
    // The options dialog: true to read, false when the user cancelled.
    virtual bool ShowOptions() = 0;
    // Phases 2 to 5 over the file's bytes; false with the reason in `error`
    // when the file is malformed (nothing is kept then).
    virtual bool Interpret(std::string_view bytes, const Progress& progress, std::string& error) = 0;

    // Phase 2: the file's lines (ends CR, LF or CR LF; a last line without
    // an end counts), counted in 20 parts.
    static long CountRows(std::string_view bytes, const Progress& progress);
    // Phase 5: the near filter over `points` in the chunks given by their
    // ends; the extent then follows the points kept.
    void FilterPoints(const std::vector<std::size_t>& chunkEnds, const Progress& progress);
};

// The host elements the importers make. Prepared once per creation step:
// the default hotspot and 2D line, the story, the pens and line type, and
// the handles their records are written into (the host copies a record
// when it is stored, so one handle of each serves every element).
class ImportElementMaker {
public:
    ImportElementMaker() = default;
    ~ImportElementMaker();
    ImportElementMaker(const ImportElementMaker&) = delete;
    ImportElementMaker& operator=(const ImportElementMaker&) = delete;

    // False when the host's defaults or the current story cannot be read.
    bool Init(std::int16_t pointPen, std::int32_t pointLayer, std::int16_t linePen, std::int32_t lineType);
    // A survey point: a hotspot at (x, y) minus the offset, observed and
    // tagged as entity 1 with its code, level and comment, both texts in
    // the platform encoding (a file's bytes). With `appendNumber` the code
    // is the prefix of the point's name, the number's digits after it.
    bool Point(double x, double y, double z, std::int32_t layer, std::string_view name, bool appendNumber,
               std::int64_t number, std::string_view comment, API_Guid* guid = nullptr);
    // The same with the texts as strings.
    bool Point(double x, double y, double z, std::int32_t layer, const VF_String& name, bool appendNumber,
               std::int64_t number, const VF_String& comment, API_Guid* guid = nullptr);
    // A break line between two points, observed and tagged as entity 2.
    bool Line(double x1, double y1, double x2, double y2, std::int32_t layer, API_Guid* guid = nullptr);
    long Created() const { return created_; }
    // The host's answer to the last creation or tagging that failed.
    GSErrCode LastError() const { return lastError_; }

private:
    // The element made: outside the 3D window, as Init found it, the host's
    // creation and the note of the add-on's own element, without asking for
    // the window again for every element.
    GSErrCode Create(API_Element& e);
    // The hotspot at (x, y) created into point_ and observed, its record
    // left to write.
    bool PlacePoint(double x, double y, std::int32_t layer, API_Guid* guid);
    // The element's record from `handle`, one of the `kind`, stored with it.
    bool Store(const API_Elem_Head& head, GSHandle handle, Entities kind);

    GSErrCode lastError_ = NoError;
    API_Element hotspot_{};
    API_Element line_{};
    API_Element point_{};      // the point being made
    API_UserData record_{};    // the record's frame: only its handle changes
    GSHandle pointRecord_ = nullptr;
    GSHandle lineRecord_ = nullptr;
    bool switchEach_ = true;  // each record written from the 3D window to the floor plan and back
    long created_ = 0;
};

// The name of the undoable steps of the importers.
VF_String ImportUndoName();

// Zeroes the element and fills it with the host's defaults of `type`; false
// when the host has none.
bool ImportElementDefaults(API_Element& element, API_ElemTypeID type);

// Creates the points as survey points (the text and grid importers):
// progress phases of at most 100000 points, one undoable step, clip and
// offset, own numbering modulo 100000, the point settings back into the
// settings store. True when no creation failed. `count` points come from
// `runs`.
bool CreateSurveyPoints(BaseFileCls& importer, std::size_t count, const PointRuns& runs, const ImportTexts& texts,
                        bool ownNumbering);
bool CreateSurveyPoints(BaseFileCls& importer, std::span<const ImportPoint> points, const ImportTexts& texts,
                        bool ownNumbering);

// The near filter of the text and grid importers, d its distance. The points
// come in chunks, chunk k ending before chunkEnds[k] (the last end is the
// number of points). Each chunk is sorted by X, then by code, and swept: a
// point within d in X and in Y of an earlier kept point is dropped; with
// several chunks the kept points are swept once more together. Below 1e-7
// nothing is dropped and the file order stays. Works in place; true when any
// point was dropped.
bool FilterNear(LargeVector<ImportPoint>& points, const std::vector<std::size_t>& chunkEnds, const ImportTexts& texts,
                double d, const std::function<void(long done, long steps)>& step);
// The number of steps FilterNear reports.
long FilterSteps(const std::vector<std::size_t>& chunkEnds, double d);
// Chunks of `size` points each, the last one shorter.
std::vector<std::size_t> EvenChunks(std::size_t count, std::size_t size);

// The phases of `count` steps of at most `per` each: their step counts.
std::vector<int> PhaseSteps(long count, long per);
