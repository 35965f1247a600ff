// Road cross-sections: one more instance of the road part, carrying the
// road's parameters with "sezione" set and display settings of its own. The
// section command arms the host's object tool with them; the placed section
// is tied to its road through its user data (the road's identifier), so that
// the road's update rewrites it and its own update pushes the heights edited
// in it back into the road.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "framework/core/VF_List.hpp"
#include "host/gsroot/Array.hpp"

// The 17 change flags of a multi-section edit.
struct SectionDataChg {
    ChangeFlags<17> flags;
    // Copies every flagged field (ids 1 to 16) from source to target; the
    // layer goes through the element mask instead.
    void FillParams(SectionData& target, const SectionData& source) const;
};




class SectionCls : public BaseCls {
public:
    SectionCls();

    bool DlgHandleExit();
    void Default();
    CodeErrs Create(API_Element& roadPart);
    CodeErrs Edit(VF_List<API_Element>& sections);
    bool EditGetSettings(VF_List<API_Element>& sections);
    bool EditUpdSettings(VF_List<API_Element>& sections);
    CodeErrs Update(API_Element& section);

    // Keeps only the cross-sections of the road part library index.
    static bool GetSections(VF_List<API_Element>& elements, long roadIndex);
    static bool GetSections(GS::Array<API_Guid>& guids, long roadIndex);
    static bool IsSection(API_Element& element, long roadIndex);
    // The plan's cross-sections whose record names the road with this result part.
    static bool OfRoad(const API_Guid& roadResult, long roadIndex, VF_List<API_Element>& out);

    SectionData data;
    SectionDataChg changes;
};

// Gives a placed section its record; installed in the section's notification slot.
void InstallSectionNotify();
