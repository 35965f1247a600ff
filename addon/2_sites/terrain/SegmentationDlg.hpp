// The arc segmentation dialog: whether arcs, circles and splines become a
// fixed number of chords or chords of a given length. It edits the settings
// it is given directly, with no working copy.
#pragma once

#include "framework/geometry/SegmentationData.hpp"

class SegmentationDlg {
public:
    // data: the SegmentationData to edit. True on OK, which writes the choice,
    // the count and the length back, the disabled value included.
    bool ShowDialog(void* data);

    short dialId = 0;
    SegmentationData* data = nullptr;
};

short SegmentationDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
