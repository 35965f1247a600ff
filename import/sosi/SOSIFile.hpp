// The SOSI importer in the project: the chosen files read through the host's
// file services into the reader, one layer per imported object type, and the
// records made into elements in one undoable step: as terrain input (survey
// points and break lines, the rest drawn) or as a 2D drawing into the current
// window (plan or worksheet).
#pragma once

#include "import/base/BaseFile.hpp"
#include "host/api/types/ApiDatabase.hpp"
#include "import/sosi/SOSIRead.hpp"

#include <string>
#include <vector>

struct SOSILayer {
    std::string name;
    int index = 1;
};

class SOSIFileCls : public BaseFileCls {
public:
    SOSIFileCls();
    void Reset() override;

    // Reads and indexes the files in order; false with the reason (the file's
    // name and the fault) when one cannot be read.
    bool ReadFiles(const std::vector<VF_Location>& locations, std::string& error);

    // One layer per included object type, found by name or made.
    void CreateLayers();
    // Makes every record in one undoable step; `created` tells whether any
    // element was made. False when a record could not be made: the records
    // that failed are counted in `failedPrims` and reported.
    bool CreateData(bool& created);

    // --- worksheets and the coordinate locator ---
    // Finds the worksheet of that reference ID (renaming it when its name
    // differs) or makes it, and makes it current; `existed` tells which.
    bool CreateWorkSheet(bool& existed, const std::string& ref, const std::string& name);
    // The worksheets that hold a locator (none in drawing mode).
    void FillWorksheets();
    // The origin the locator of a listed worksheet gives: its world
    // coordinates less its plan position; (0, 0) without one.
    API_Coord GetWSObjOffset(std::size_t index);
    // 1 when a worksheet has both, 0 when none has, -1 when they cannot be listed.
    static int WorksheetExist(const std::string& ref, const std::string& name);
    // SOSI-09 -> SOSI-10, A99 -> A100, WS -> WS-01, 007 -> 008.
    static std::string WorksheetNewRefID(const std::string& ref);

    SOSIReader reader;
    long locatorIndex;  // library index of "SOSI_COORDINATE_LOCATOR", -1 unknown
    std::vector<API_WindowInfo> worksheets;
    short importMode;   // 0 terrain input, 2 drawing (1, the objects, is not built here)
    bool groupElements;
    std::int16_t breakPen;
    std::int32_t breakLineType;
    std::int32_t breakLayer;
    std::int16_t defaultPen;
    std::int32_t defaultLineType;
    std::vector<SOSILayer> layers;
    long failedPrims;
    long createdElements;

private:
    bool InitData();
    bool CreatePrim(const SOSIData& rec);
    bool InsideClip(const std::vector<SOSIPoint3>& pts) const;
    bool Hotspot(const SOSIPoint3& p);
    bool SurveyPoint(const SOSIPoint3& p);
    bool BreakLine(const SOSIPoint3& a, const SOSIPoint3& b);
    bool Line(const SOSIPoint3& a, const SOSIPoint3& b);
    bool Polyline(const std::vector<SOSIPoint3>& pts);
    bool Arc(const SOSIArc& arc, bool circle);
    bool Spline(const SOSIData& rec);
    bool Text(const SOSIData& rec);
    bool Hatch(const std::vector<SOSICos>& rings);

    int layer_ = 1;
    std::int16_t pen_ = 1;
    std::int32_t lineType_ = 1;
    bool asBreakLines_ = false;
    API_Element hotspot_{}, line_{}, arc_{}, circle_{}, text_{}, polyline_{}, spline_{}, hatch_{};
    ImportElementMaker maker_;
};
