/*
 * Gives the segmentation setting its single storage, shared through the extern declaration.
 */
#include "framework/geometry/SegmentationData.hpp"

SegmentationData gSegmentation = {false, 0.0, 0};
