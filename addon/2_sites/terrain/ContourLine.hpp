// The contour-line object of a terrain: one placed "ZR_CONTOURLINES" per
// terrain that draws the terrain's contour lines, height bands or slopes
// from the terrain body named in its "macro_name", and shows the volumes.
// ContourLineCls places, edits and replaces it; copies of it are removed.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/terrain/CalculationVolume.hpp"
#include "framework/geometry/VF_Segment2D.hpp"

#include <cstddef>
#include <utility>
#include <vector>

// The error of contour settings read from a placed object that cannot be
// drawn: a step that is not positive, or a range of too many levels.
constexpr CodeErrs kErrContourSettings = static_cast<CodeErrs>(69);
// At most this many contour levels in one object.
constexpr double kMaxContourLevels = 10000;
// Whether settings describe a drawable set of levels.
bool ContourSettingsUsable(const ContourLineData& data);

namespace ContourElemsDetail {
// Drawn segments as a net of break lines: ends closer than the chain
// tolerance meet at one vertex, so every line ends on a survey point. Left
// out are segments of no length, segments drawn twice and, of two that cross
// away from a shared vertex, the later one.
struct Net {
    std::vector<API_Coord> points;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    long noLength = 0;
    long twice = 0;
    long crossing = 0;
    long Left() const { return noLength + twice + crossing; }
};
Net MakeNet(const VF_List<VF_Segment2D>& segments);
}  // namespace ContourElemsDetail

class ContourLineCls : public BaseCls {
public:
    ContourLineCls();
    ~ContourLineCls();

    bool CreateWithMacro(VF_String& name, short displayKind, short value, VF_List<CalculationVolume>* volumes,
                         API_Element* templ) override;
    bool DeleteOld(bool replace, bool haveVolumes) override;

    void Default();
    bool DlgHandleExit(bool flag);
    void SetData(ContourLineData& data) { clData = data; }
    // The library part's index into lpIndex; false (after the alert) when missing.
    bool FindPart();
    void GetTerrainCLs(bool* found);
    bool GetSettings(bool& isC, bool wantDepth, short& depth);
    // After GetSettings refused a placed object's range: the stored
    // settings' range when usable, else whole metres over the terrain.
    void RepairRange();
    CodeErrs UpdateSettings(bool contourOn, bool fromTerrain, short depth, bool depthChanged);
    CodeErrs EditCreate(API_Element& terrain);
    CodeErrs CheckDepth(API_Element& terrain);
    CodeErrs CreateDepthWithTe(API_Element& terrain);
    CodeErrs CreateDepth();
    CodeErrs EditDepth();
    GSErrCode UpdateLanguage();

    // Drawn contours into survey points and break lines at one level, and
    // such points and lines edited together (ContourElems.cpp).
    CodeErrs CreateElems(VF_List<VF_Segment2D>& segments, VF_List<API_Elem_Head>& drawn);
    CodeErrs CreateElemsGroups(VF_List<VF_Segment2D>& segments);
    CodeErrs EditElems(VF_List<API_Element>& points, VF_List<API_Element>& lines);
    CodeErrs UpdateElemsSettings(VF_List<API_Element>& points, VF_List<API_Element>& lines);
    bool UpdateElemsSettingsFunction(VF_List<API_Element>& points, VF_List<API_Element>& lines);
    // False when the command goes on (OK or the extra button), true on Cancel.
    bool DlgHandleExitElems();

    ContourElemsData elemsData{};
    // 0 level, 1 point pen, 2 line pen, 3 line type, 4 layer
    unsigned char elemsChg[5] = {};
    // Of the last conversion: segments made into break lines and left out.
    long elemsMade = 0;
    long elemsLeft = 0;
    // Drawn segments the segmentation left out for crossing others: counted
    // with what the conversion leaves.
    long crossingDrawn = 0;

    ContourLineData clData{};
    ContourLineDataChg clChg;
    VF_List<API_Element> terrainCLs;
    short gradient = 0;
    short gradientOld = 0;
    bool isContour = false;
    // Set when GetSettings refused the settings of a placed object.
    bool unusableSettings = false;
    API_Guid newObjectId{};

private:
    ContourElemsDetail::Net net_;
};


// Deletes the contour objects among new or copied elements.
bool ContourLineCopyCmd(VF_List<API_Elem_Head>& heads);

// While one is held, the terrains' contour objects are not regenerated for
// every object that changes a terrain (each regeneration saves the whole
// terrain body as a part): the terrains asked for are kept, and each is
// regenerated once by Regenerate or Flush. One dropped unflushed (a step
// that failed and is undone) regenerates nothing.
class PreviewBatch {
public:
    PreviewBatch();
    ~PreviewBatch();
    PreviewBatch(const PreviewBatch&) = delete;
    PreviewBatch& operator=(const PreviewBatch&) = delete;
    // The terrain's contour object regenerated now, from the terrain as
    // given, when it was asked for. False when it could not be: the step it
    // runs in must fail, or the volumes it shows stay those of before.
    bool Regenerate(API_Element& terrain);
    // Every terrain asked for and not yet regenerated, in the order asked;
    // false at the first that could not be read or regenerated.
    bool Flush();
};
void InstallContourLineNotify();
