// What a terrain's deletion does to the site objects standing on it: the
// objects whose terrain has gone go with it. (The terrain's copies, changes
// and edits are not handled here yet: their slot answers true.)
#pragma once

class TerrainNotifyCls {
public:
    // After a deletion: removes every placed object whose record names a
    // terrain that no longer exists. An object that names no terrain at all
    // (a copy made stand-alone) stays.
    bool DeleteCmd();
};

// Fills the terrain's slot of the notification collector.
void InstallTerrainNotify();
