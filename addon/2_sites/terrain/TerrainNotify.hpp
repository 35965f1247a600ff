// What the host's own tools on a terrain mesh do to the site objects standing
// on it: a copied terrain becomes a terrain of its own (its objects stay with
// the original); a terrain whose base level, skirt or side material changed
// passes the change on; a dragged, rotated, mirrored, resized, stretched or
// elevated terrain takes its objects along with the same transformation; a
// deleted terrain takes its objects with it.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"

class Notify;

class TerrainNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify);

    // New or copied meshes that carry a terrain record get a record of their own.
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
    // Each changed terrain is compared with its own state before the batch
    // (found by its GUID); a terrain with no such state is left alone.
    bool ChangeCmd(VF_List<API_Elem_Head>& heads, Notify& notify);
    // The objects on each edited terrain undergo the terrain's edit, once
    // each, however many edited terrains they are found through.
    bool EditCmd(VF_List<API_Elem_Head>& heads, Notify& notify);
    // After a deletion: removes every placed object whose record names a
    // terrain that no longer exists. An object that names no terrain at all
    // (a copy made stand-alone) stays.
    bool DeleteCmd();
};

// The kinds of placed object that stand on a terrain and follow it.
extern const Entities kTerrainObjectKinds[];
extern const int kTerrainObjectKindCount;

// Fills the terrain's slot of the notification collector.
void InstallTerrainNotify();
