// Plateaus: a level (or sloped) platform cut into and filled onto the terrain
// along a hatch's outline. Each plateau is three placed parts sharing one
// parameter set: the cut part the terrain loses, the fill part it gains and
// the result part that shows the platform. The builder lives for one command.
#pragma once

#include "addon/1_vocabulary/records/DiggingData.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/base/BaseCls.hpp"

class DiggingCls : public BaseCls {
public:
    DiggingCls();

    void Default();
    CodeErrs CreateFromHatch(API_Element& hatch, API_Element& mesh);
    CodeErrs CreateFromHatches(VF_List<API_Element>& hatches, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);
    CodeErrs Update(API_Element& part);

    // Shows the settings dialog; true means stop (Cancel).
    bool DlgHandleExit(bool editMode, bool allSloped);
    // Asks for the slope line of a sloped plateau; false when it gave none,
    // with `failed` set when the input failed rather than being cancelled.
    bool InputCoAngle(bool& failed);
    bool HeightsNew();
    bool CreateObj();
    bool CreateObjSingle(API_Element& element, API_ElementMemo& memo, bool sloped, std::int32_t layer,
                         const char* role, API_Guid& made);
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditAllSlopes(bool& allSloped, VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts, bool allSloped);

    static long sDiLPIdx;
    static long sDiSlopeLPIdx;

    DiggingData data;
    unsigned char mask[19];
    API_Coord slopeStart;
    double direction;

private:
    bool FindParts();
    double storyLevel_ = 0.0;
};
