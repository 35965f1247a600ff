/*
 * Expands one list of shared fields both into the change mask and into the copies between sibling
 * parts, so that what is marked and what is copied stay in step. The fill macros differ only in
 * whether the DITCH_KEPT fields go along.
 */
#include "addon/2_sites/base/ObjectCopy.hpp"

#include <cstring>

#include "host/types/ApiElements.hpp"

// The shared settings, field by field. The ditch's partner keeps the two
// fields of DITCH_KEPT: its material is its own.
#define SHARED_HEAD(X) X(header, groupGuid) X(header, floorInd) X(header, reserved0)
// A field added here reaches the mask and both FillObject forms at once.
#define SHARED_OBJECT(X)                                                                                       \
    X(object, pos) X(object, angle) X(object, level) X(object, xRatio) X(object, yRatio) X(object, pen)        \
        X(object, ltypeInd) X(object, useObjPens) X(object, useObjLtypes) X(object, useObjMaterials)           \
            X(object, reflected) X(object, useObjSectAttrs) X(object, options) X(object, switch1)              \
                X(object, setting1) X(object, scale1) X(object, scale2)
#define DITCH_KEPT(X) X(object, mat) X(object, useObjMat)

void FillObjectMask(API_Element& mask)
{
    API_ELEM_MASK_CLEAR(mask);
#define MARK(part, field) API_ELEM_MASK_SET(mask, part, field);
    SHARED_HEAD(MARK)
    SHARED_OBJECT(MARK)
    DITCH_KEPT(MARK)
#undef MARK
}

// Marks the material fields too, though the one-target FillObject does not copy them: the target
// must already hold its own material when it is written with this mask.
void FillObjectMaskDitch(API_Element& mask) { FillObjectMask(mask); }

void FillObject(API_Element const& source, API_Element& t1, API_Element& t2)
{
#define COPY(part, field)                                                                  \
    std::memcpy(&t1.part.field, &source.part.field, sizeof source.part.field);             \
    std::memcpy(&t2.part.field, &source.part.field, sizeof source.part.field);
    SHARED_HEAD(COPY)
    SHARED_OBJECT(COPY)
    DITCH_KEPT(COPY)
#undef COPY
}

void FillObject(API_Element const& source, API_Element& target)
{
#define COPY1(part, field) std::memcpy(&target.part.field, &source.part.field, sizeof source.part.field);
    SHARED_HEAD(COPY1)
    SHARED_OBJECT(COPY1)
#undef COPY1
}
