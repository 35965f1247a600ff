// The contour-line object of a terrain: one placed "ZR_CONTOURLINES" per
// terrain that draws the terrain's contour lines, height bands or slopes
// from the terrain body named in its "macro_name", and shows the volumes.
// ContourLineCls places, edits and replaces it; copies of it are removed.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/terrain/CalculationVolume.hpp"

// The error of contour settings read from a placed object that cannot be
// drawn: a step that is not positive, or a range of too many levels.
constexpr CodeErrs kErrContourSettings = static_cast<CodeErrs>(69);
// At most this many contour levels in one object.
constexpr double kMaxContourLevels = 10000;
// Whether settings describe a drawable set of levels.
bool ContourSettingsUsable(const ContourLineData& data);

class ContourLineCls : public BaseCls {
public:
    ContourLineCls();
    ~ContourLineCls();

    bool CreateWithMacro(VF_String& name, short displayKind, short value, VF_List<CalculationVolume>* volumes,
                         API_Element* templ) override;
    void DeleteOld(bool replace, bool haveVolumes) override;

    void Default();
    bool DlgHandleExit(bool flag);
    void SetData(ContourLineData& data) { clData = data; }
    // The library part's index into lpIndex; false (after the alert) when missing.
    bool FindPart();
    void GetTerrainCLs(bool* found);
    bool GetSettings(bool& isC, bool wantDepth, short& depth);
    CodeErrs UpdateSettings(bool contourOn, bool fromTerrain, short depth, bool depthChanged);
    CodeErrs EditCreate(API_Element& terrain);
    CodeErrs CheckDepth(API_Element& terrain);
    CodeErrs CreateDepthWithTe(API_Element& terrain);
    CodeErrs CreateDepth();
    CodeErrs EditDepth();
    GSErrCode UpdateLanguage();

    ContourLineData clData{};
    ContourLineDataChg clChg;
    VF_List<API_Element> terrainCLs;
    short gradient = 0;
    short gradientOld = 0;
    bool isContour = false;
    // Set when GetSettings refused the settings of a placed object.
    bool unusableSettings = false;
    API_Guid newObjectId{};
};

// Deletes the contour objects among new or copied elements.
bool ContourLineCopyCmd(VF_List<API_Elem_Head>& heads);
void InstallContourLineNotify();
