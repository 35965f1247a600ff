// How arcs, circles and splines become chords: a fixed number per arc or
// chords of a given length. The global is all zero until the add-on
// initialises it (by count, length 1.0, count 36); the arc segmentation
// dialog edits it.
#pragma once

struct SegmentationData {
    bool byCount;
    double chordLength;  // metres
    long chordCount;
};

extern SegmentationData gSegmentation;
