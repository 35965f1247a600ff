// The notification handler of band objects (roads, railways, ditches,
// plateaus, kind-19 objects and sidewalks): the host's tools act on one
// placed part at a time, and this handler brings the object's other parts
// along at the end of the user's action, inside its undo step.
//  - a changed or edited part gives its settings to its siblings;
//  - a copied result part becomes a stand-alone part, copies of the other
//    parts go;
//  - after a deletion, the parts left over from an object that lost a part go,
//    and plateaus give the terrain meshes their skirt level again.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

class DRSWNotifyCls {
public:
    explicit DRSWNotifyCls(Entities kind) : kind_(kind) {}

    bool EditChangeCmd(VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
    bool DeleteCmd();
    bool DeleteCmdUpdSkirt(VF_List<API_Element>& remaining);

private:
    Entities kind_;
};

// Fills the band kinds' slots of the notification collector.
void InstallBandNotify();
