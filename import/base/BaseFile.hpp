// The common base of the importers that turn a survey file into input of the
// terrain model: the chosen file and its bytes, the survey-point settings, the
// near distance of the filters, the extent of the data read, the origin and
// clip window chosen after reading, and the counts. It also holds the one way
// the importers deliver terrain input: tagged hotspots for survey points and
// tagged 2D lines for break lines, placed at their file coordinates minus the
// project offset, all in one undoable step.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/types/ApiElements.hpp"
#include "host/io/File.hpp"
#include "terrain/PointData.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The project's coordinate offset: a point read at (x, y) is placed at
// (x - gOffset.x, y - gOffset.y). Kept with the project.
extern API_Coord gOffset;

// The extent's start values: these exact numbers, not the largest double.
inline constexpr double kExtentStart = 1.79769313486231e308;

// Metres per file unit: 0 m, 1 cm, 2 mm, 3 ft, 4 in; any other code 1.
double UnitFactor(short code);

// One survey point read from a text file or a grid, in metres.
struct ImportPoint {
    double x = 0, y = 0, z = 0;
    std::string code;     // bytes of the platform encoding
    std::string comment;
};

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

protected:
    void ReportSkipped() const;

private:
    std::unique_ptr<IO::File> file_;
};

// The host elements the importers make. Prepared once per creation step:
// the default hotspot and 2D line, the story, the pens and line type.
class ImportElementMaker {
public:
    // False when the host's defaults cannot be read.
    bool Init(std::int16_t pointPen, std::int32_t pointLayer, std::int16_t linePen, std::int32_t lineType);
    // A survey point: a hotspot at (x, y) minus the offset, observed and
    // tagged as entity 1 with its code, level and comment.
    bool Point(double x, double y, double z, std::int32_t layer, const VF_String& name, bool appendNumber,
               std::int64_t number, const VF_String& comment, API_Guid* guid = nullptr);
    // A break line between two points, observed and tagged as entity 2.
    bool Line(double x1, double y1, double x2, double y2, std::int32_t layer, API_Guid* guid = nullptr);
    long Created() const { return created_; }

private:
    API_Element hotspot_{};
    API_Element line_{};
    long created_ = 0;
};

// The name of the undoable steps of the importers.
VF_String ImportUndoName();

// Creates the points as survey points (the text and grid importers):
// progress phases of at most 100000 points, one undoable step, clip and
// offset, own numbering modulo 100000, the point settings back into the
// settings store. True when no creation failed.
bool CreateSurveyPoints(BaseFileCls& importer, const std::vector<ImportPoint>& points, bool ownNumbering);

// The near filter of the text and grid importers, d its distance. Each chunk
// is sorted by X, then by code, and swept: a point within d in X and in Y of
// an earlier kept point is dropped; with several chunks the kept points are
// swept once more together. Below 1e-7 nothing is dropped and the file order
// stays. The chunks are emptied into `out`; true when any point was dropped.
bool FilterNear(std::vector<std::vector<ImportPoint>>& chunks, double d, std::vector<ImportPoint>& out,
                const std::function<void(long done, long steps)>& step);

// The phases of `count` steps of at most `per` each: their step counts.
std::vector<int> PhaseSteps(long count, long per);
