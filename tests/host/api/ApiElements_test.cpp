/*
 * Runs the ACAPI element calls against the project held by the HostDbTest fixture and checks
 * answer codes, stored records and handle ownership. Input for a mesh is built with Handle and
 * MeshInput, passed to a call inside Step, which supplies the undo step and returns the call's
 * code, and then read back through Read, GetMemo and Values. Refused calls may also leave a
 * recorded violation, which TakeViolations counts and clears, so its place between calls matters.
 * Handles that a call gives out belong to the test and are freed there. Fixture helpers such as
 * AddHotspot and SetUserData, and direct edits through Project().Find, prepare states without
 * going through the calls under test.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "host/types/ApiElements.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Undo.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

// Copies the vector into a new host handle of exactly v.size() * sizeof(T) bytes. The exact size
// matters because Values, and any host check of array lengths, can learn the count only from the
// handle's size. The handle belongs to whoever receives it.
template <typename T>
T** Handle(const std::vector<T>& v)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(v.size() * sizeof(T)), ALLCLEAR, 0);
    std::memcpy(*h, v.data(), v.size() * sizeof(T));
    return reinterpret_cast<T**>(h);
}

// Gets the element count from the handle's byte size, so 48 bytes of doubles give 6 values. A null
// handle gives an empty vector, and the handle itself is only read, not freed.
template <typename T>
std::vector<T> Values(T** h)
{
    if (h == nullptr)
        return {};
    return std::vector<T>(*h, *h + BMGetHandleSize(reinterpret_cast<GSHandle>(h)) / sizeof(T));
}

// A square mesh with one level line of two points.
struct MeshInput {
    // The element holds the counts and the memo the arrays they describe; the two must agree,
    // which is what the spoiled cases further down break one at a time.
    API_Element elem{};
    API_ElementMemo memo{};
    MeshInput()
    {
        elem.header.typeID = API_ElemType_Mesh;
        // Five coordinates in one contour, with no arcs. The count leaves out the unused entry 0
        // of the coords array, so the array has six entries for a count of five.
        elem.mesh.poly = {5, 1, 0, 0};
        elem.mesh.levelLines = {2, 1, {0, 0}};
        elem.mesh.skirtLevel = 2.0;
        // Entry 0 is a placeholder. The contour runs from index 1 to 5, and index 5 repeats index
        // 1 to close the square.
        memo.coords = Handle<API_Coord>({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        // The first entry is the start marker and the second the index of the contour's last
        // coordinate, so it must equal the polygon's count of 5.
        memo.pends = Handle<std::int32_t>({0, 5});
        // One height per entry of coords, the placeholder included; the closing vertex at index 5
        // repeats the height 1 of index 1.
        memo.meshPolyZ = Handle<double>({0, 1, 2, 3, 4, 1});
        memo.meshLevelCoords = Handle<API_MeshLevelCoord>({{{2, 2, 5}, 0, 0}, {{8, 8, 6}, 0, 0}});
        // Level points have no placeholder entry, unlike coords: the end value 2 means the line
        // takes points 0 and 1.
        memo.meshLevelEnds = Handle<std::int32_t>({0, 2});
    }
    // Frees whatever the memo holds at that moment, so a test that replaces or clears a member has
    // to free the old handle itself.
    ~MeshInput() { ACAPI_DisposeElemMemoHdls(&memo); }
};

TEST_F(HostDbTest, MeshRoundTripKeepsPolygonHeightsAndLevelLinesAndNumbersVertices)
{
    MeshInput in;
    // The create call writes into the caller's element as well: the new guid and the layer it
    // settled on are read from in.elem right after.
    ASSERT_EQ(Step([&] { return ACAPI_Element_Create(&in.elem, &in.memo); }), NoError);
    EXPECT_NE(in.elem.header.guid, APINULLGuid);
    EXPECT_EQ(in.elem.header.layer, 1);  // "not given" takes the default layer

    API_Element read = Read(in.elem.header.guid);
    // Only the bytes ahead of the hasMemo offset are compared; hasMemo and skirtLevel have their
    // own checks below.
    EXPECT_EQ(std::memcmp(&read.mesh, &in.elem.mesh, offsetof(API_Elem_Head, hasMemo)), 0);
    EXPECT_TRUE(read.header.hasMemo);
    EXPECT_EQ(read.mesh.skirtLevel, 2.0);

    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(read.header.guid, &memo, 0x3FFFFFFFBFFFFFFFull), NoError);
    EXPECT_EQ(Values(memo.coords).size(), 6u);
    EXPECT_EQ(Values(memo.coords)[3].x, 10);
    EXPECT_EQ(Values(memo.meshPolyZ), (std::vector<double>{0, 1, 2, 3, 4, 1}));
    EXPECT_EQ(Values(memo.meshLevelEnds), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Values(memo.meshLevelCoords)[1].c.z, 6);
    // entry 0 holds the highest id; the closing vertex repeats the first id
    EXPECT_EQ(Values(memo.vertexIDs), (std::vector<std::uint32_t>{4, 1, 2, 3, 4, 1}));
    // The input memo had neither of these members. Parameters stay absent for a mesh, while the
    // info string is there although none was given.
    EXPECT_EQ(memo.params, nullptr);
    ASSERT_NE(memo.elemInfoString, nullptr);
    // Disposing also sets the members back to null, so the same memo can be filled again without
    // keeping a dangling handle.
    ACAPI_DisposeElemMemoHdls(&memo);
    EXPECT_EQ(memo.coords, nullptr);

    // mask bits select members: only the heights
    API_ElementMemo heights{};
    ASSERT_EQ(ACAPI_Element_GetMemo(read.header.guid, &heights, APIMemoMask_MeshPolyZ), NoError);
    EXPECT_EQ(heights.coords, nullptr);
    EXPECT_NE(heights.meshPolyZ, nullptr);
    ACAPI_DisposeElemMemoHdls(&heights);
}

// One way to break a valid MeshInput and the code the host must answer. The spoil member is a
// plain function pointer, so the lambdas given for it cannot capture anything.
struct CreateCase {
    const char* name;
    void (*spoil)(MeshInput&);
    GSErrCode expected;
};
// The case's name stands for it in test names, which stay the same from run to run.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }


// Joins the project fixture with the case parameter, so each case starts from a project of its
// own.
class CreateErrors : public HostDbTest, public ::testing::WithParamInterface<CreateCase> {};

// Starts from input that would be accepted, applies the one fault, and then also checks that the
// refused creation left no element in the project.
TEST_P(CreateErrors, AnswerTheHostCode)
{
    MeshInput in;
    GetParam().spoil(in);
    EXPECT_EQ(Step([&] { return ACAPI_Element_Create(&in.elem, &in.memo); }), GetParam().expected);
    GS::Array<API_Guid> all;
    ACAPI_Element_GetElemList(API_ElemType_None, &all);
    EXPECT_TRUE(all.IsEmpty());
}

// The faults reach the host in different ways. CountAboveCoordinates asks for index 6 where coords
// ends at index 5. TwoDistinctVertices turns the contour into (0,0), (10,0), (0,0), (10,0), (0,0):
// it is still closed and its counts agree, so only a check for distinct points can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Mesh, CreateErrors,
    ::testing::Values(
        CreateCase{"OpenContour", [](MeshInput& m) { (*m.memo.coords)[5] = {0, 1}; }, APIERR_BADPOLY},
        CreateCase{"CountAboveCoordinates", [](MeshInput& m) { m.elem.mesh.poly.nCoords = 6; }, APIERR_BADPOLY},
        CreateCase{"ContourEndsDisagree", [](MeshInput& m) { (*m.memo.pends)[1] = 4; }, APIERR_BADPOLY},
        CreateCase{"TwoDistinctVertices",
                   [](MeshInput& m) {
                       (*m.memo.coords)[3] = {0, 0};
                       (*m.memo.coords)[4] = {10, 0};
                   },
                   APIERR_BADPOLY},
        CreateCase{"ArcAcrossHalfTurnTwice",
                   [](MeshInput& m) {
                       // The arc count and the arc array are set together, so that the angle alone
                       // is wrong: 7.0 is more than a full turn of about 6.28 radians.
                       m.elem.mesh.poly.nArcs = 1;
                       m.memo.parcs = Handle<API_PolyArc>({{1, 2, 7.0}});
                   },
                   APIERR_BADPOLY},
        CreateCase{"NoHeights",
                   [](MeshInput& m) {
                       // The handle is freed before the pointer is cleared, because the destructor
                       // of MeshInput would no longer find it.
                       BMKillHandle(reinterpret_cast<GSHandle>(m.memo.meshPolyZ));
                       m.memo.meshPolyZ = nullptr;
                   },
                   APIERR_BADPOLY},
        CreateCase{"LevelLineEndsShort", [](MeshInput& m) { (*m.memo.meshLevelEnds)[1] = 1; }, APIERR_BADPOLY},
        CreateCase{"UnknownLayer", [](MeshInput& m) { m.elem.header.layer = 99; }, APIERR_BADINDEX},
        CreateCase{"UnknownStory", [](MeshInput& m) { m.elem.header.floorInd = 3; }, APIERR_INVALFLOOR},
        CreateCase{"UnsupportedType", [](MeshInput& m) { m.elem.header.typeID = API_ElemType_Dimension; },
                   APIERR_BADELEMENTTYPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostDbTest, CreationOutsideAnUndoStepIsRefusedAndRecorded)
{
    MeshInput in;
    // Called directly and not through Step, so no undo step is open; that is the one thing wrong
    // with this call.
    EXPECT_EQ(ACAPI_Element_Create(&in.elem, &in.memo), APIERR_NEEDSUNDOSCOPE);
    // A missing undo step is recorded as a violation besides being answered with an error code.
    // Taking the count resets it for later checks.
    EXPECT_EQ(TakeViolations(), 1u);
    GS::Array<API_Guid> all;
    ACAPI_Element_GetElemList(API_ElemType_None, &all);
    EXPECT_TRUE(all.IsEmpty());
}

// An element given without a memo is made as one given an empty memo: the
// same answer, the same stored record, no memo kept for it. The types that
// read or complete a memo come between the others, so a memo one of them
// filled in would show up in the next.
TEST_F(HostDbTest, CreationWithoutAMemoAnswersAsWithAnEmptyOne)
{
    struct Case {
        const char* name;
        API_Element elem;
    };
    // Starts from a zeroed element, so a field that fill does not touch counts as not given and
    // the host has to choose its value.
    const auto make = [](API_ElemTypeID type, auto fill) {
        API_Element e{};
        e.header.typeID = type;
        fill(e);
        return e;
    };
    const double nan = std::nan("");
    // The list mixes plain elements with ones that have bad values, layers or stories. No expected
    // code is given, because the test only demands that both ways of calling answer alike.
    const Case cases[] = {
        {"hotspot", make(API_ElemType_Hotspot, [](API_Element& e) { e.hotspot.pos = {1, 2}; })},
        {"text", make(API_ElemType_Text, [](API_Element& e) { e.text.loc = {3, 4}; })},
        {"hotspot not finite", make(API_ElemType_Hotspot, [&](API_Element& e) { e.hotspot.pos = {nan, 2}; })},
        {"line", make(API_ElemType_Line, [](API_Element& e) { e.line.endC = {5, 0}; })},
        {"spline", make(API_ElemType_Spline, [](API_Element&) {})},
        {"line of one point", make(API_ElemType_Line, [](API_Element& e) { e.line.endC = e.line.begC; })},
        {"polyline", make(API_ElemType_PolyLine, [](API_Element& e) { e.polyLine.poly.nCoords = 3; })},
        {"arc", make(API_ElemType_Arc, [](API_Element& e) {
             e.arc.r = 2;
             e.arc.ratio = 1;
         })},
        {"arc without radius", make(API_ElemType_Arc, [](API_Element& e) { e.arc.ratio = 1; })},
        {"hotspot on an unknown layer", make(API_ElemType_Hotspot, [](API_Element& e) { e.header.layer = 99; })},
        {"hotspot on an unknown story", make(API_ElemType_Hotspot, [](API_Element& e) { e.header.floorInd = 7; })},
        {"group", make(API_ElemType_Group, [](API_Element&) {})},
    };
    for (const Case& c : cases) {
        // Two copies are needed because the create call writes the new guid and defaults into the
        // element it is handed.
        API_Element bare = c.elem, withEmpty = c.elem;
        API_ElementMemo empty{};
        const GSErrCode a = Step([&] { return ACAPI_Element_Create(&bare, nullptr); });
        const GSErrCode b = Step([&] { return ACAPI_Element_Create(&withEmpty, &empty); });
        // This must stop the test on a difference: if only one call had succeeded, the reads below
        // would look for an element that was not made.
        ASSERT_EQ(a, b) << c.name;
        if (a != NoError)
            continue;
        API_Element readBare = Read(bare.header.guid), readEmpty = Read(withEmpty.header.guid);
        EXPECT_EQ(readBare.header.hasMemo, readEmpty.header.hasMemo) << c.name;
        // The two elements are separate, so their guid and stamp differ by nature. Both are
        // cleared before the byte comparison, which then covers everything else in the record.
        for (API_Element* r : {&readBare, &readEmpty}) {
            r->header.guid = APINULLGuid;
            r->header.modiStamp = 0;
        }
        EXPECT_EQ(std::memcmp(&readBare, &readEmpty, sizeof readBare), 0) << c.name;
        const HostModel::ElementRec* rec = host->Project().Find(bare.header.guid);
        ASSERT_NE(rec, nullptr) << c.name;
        // Text is left out because the host may complete a memo for it even when none was given.
        if (c.elem.header.typeID != API_ElemType_Text)
            EXPECT_FALSE(rec->memo.Present()) << c.name;
    }
}

TEST_F(HostDbTest, MaskedChangeAltersOnlyMarkedFieldsAndKeepsIdentity)
{
    const API_Guid g = host->AddHotspot(1, 2);
    const API_Element before = Read(g);

    API_Element e = before;
    e.hotspot.pos = {5, 6};
    // Changed in the element but not marked in the mask, so the stored pen must keep its old
    // value.
    e.hotspot.pen = 9;
    e.hotspot.height = 3;
    e.header.guid = g;
    API_Element mask{};
    API_ELEM_MASK_SET(mask, hotspot, pos);
    reinterpret_cast<unsigned char*>(&mask.hotspot.height)[0] = 0xFF;  // a leading byte marks the whole field
    std::memset(&mask.header.typeID, 0xFF, sizeof mask.header.typeID);  // identity never changes
    ASSERT_EQ(Step([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), NoError);

    const API_Element after = Read(g);
    EXPECT_EQ(after.hotspot.pos.x, 5);
    EXPECT_EQ(after.hotspot.pos.y, 6);
    EXPECT_EQ(after.hotspot.height, 3);
    EXPECT_EQ(after.hotspot.pen, before.hotspot.pen);
    EXPECT_EQ(after.header.typeID, API_ElemType_Hotspot);
    EXPECT_EQ(after.header.guid, g);
    // A change that went through must also raise the stamp, even though the guid and type stay the
    // same.
    EXPECT_GT(after.header.modiStamp, before.header.modiStamp);
}

TEST_F(HostDbTest, ChangeWithPolygonMemoTakesTheNewCountsAndDropsOldArcs)
{
    MeshInput in;
    in.elem.mesh.poly.nArcs = 1;
    // An arc of 0.5 radians between vertices 1 and 2, small enough to be accepted, gives the
    // change below something to remove.
    in.memo.parcs = Handle<API_PolyArc>({{1, 2, 0.5}});
    ASSERT_EQ(Step([&] { return ACAPI_Element_Create(&in.elem, &in.memo); }), NoError);

    // the same outline without its arc: memo mask 1, an empty element mask
    API_Element e = Read(in.elem.header.guid);
    e.mesh.poly.nArcs = 0;
    API_ElementMemo memo{};
    memo.coords = Handle<API_Coord>({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    memo.pends = Handle<std::int32_t>({0, 5});
    // No element field is marked, yet the stored arc count must fall from 1 to 0: the counts
    // travel with the polygon memo bit and not with the element mask. As the new memo has no arcs,
    // the old array must go too.
    API_Element mask{};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Change(&e, &mask, &memo, APIMemoMask_Polygon, true); }), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);

    EXPECT_EQ(Read(in.elem.header.guid).mesh.poly.nArcs, 0);
    API_ElementMemo back{};
    ASSERT_EQ(ACAPI_Element_GetMemo(in.elem.header.guid, &back, APIMemoMask_Polygon), NoError);
    EXPECT_EQ(back.parcs, nullptr);
    ACAPI_DisposeElemMemoHdls(&back);
}

TEST_F(HostDbTest, ObjectsTakePartDefaultsAndKeepSizesEqualToAandB)
{
    // The first hook decides which library indexes exist, here only 7. The second gives the
    // default parameters of a part: A, B and tag, each 2.5.
    HostModel::SetLibraryHooks({[](std::int32_t libInd) { return libInd == 7; },
                                [](std::int32_t, HostModel::ParamBlock& params) {
                                    for (const char* n : {"A", "B", "tag"}) {
                                        HostModel::StoredParam p;
                                        p.rec.typeID = APIParT_Length;
                                        std::strcpy(p.rec.name, n);
                                        p.rec.value.real = 2.5;
                                        params.push_back(p);
                                    }
                                    return true;
                                }});
    EXPECT_EQ(host->AddObject(8, 0, 0), APINULLGuid);  // unknown library index
    const API_Guid g = host->AddObject(7, 1, 1);
    ASSERT_NE(g, APINULLGuid);
    EXPECT_EQ(Read(g).object.xRatio, 2.5);  // no sizes given: the part's A and B

    // new sizes through ChangeParameters: A and B follow
    API_Element def = Read(g);
    def.object.xRatio = 4;
    API_Element mask{};
    // Only xRatio is marked, so A becomes 4 while B stays at the part's 2.5.
    API_ELEM_MASK_SET(mask, object, xRatio);
    GS::Array<API_Guid> guids{g};
    ASSERT_EQ(Step([&] { return ACAPI_Element_ChangeParameters(guids, &def, nullptr, &mask); }), NoError);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
    ASSERT_NE(memo.params, nullptr);
    EXPECT_EQ((*memo.params)[0].value.real, 4);
    EXPECT_EQ((*memo.params)[1].value.real, 2.5);

    // new parameters with an all-zero mask: only the parameters change, sizes follow A
    (*memo.params)[0].value.real = 6;
    (*memo.params)[2].value.real = 9;
    // def still carries xRatio 4 from before. As nothing is marked that value must be ignored, and
    // the size comes from the edited A, which is 6.
    API_Element none{};
    ASSERT_EQ(Step([&] { return ACAPI_Element_ChangeParameters(guids, &def, &memo, &none); }), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
    EXPECT_EQ(Read(g).object.xRatio, 6);
    // The position was not marked in either change, so it is still where the object was placed.
    EXPECT_EQ(Read(g).object.pos.x, 1);
}

TEST_F(HostDbTest, LockedLayersRefuseChangesAndDeletionButHiddenOnesDoNot)
{
    const API_AttributeIndex locked = host->AddLayer("Locked", APILay_Locked);
    const API_AttributeIndex hidden = host->AddLayer("Hidden", APILay_Hidden);
    const API_Guid onLocked = host->AddHotspot(0, 0);
    const API_Guid onHidden = host->AddHotspot(1, 0, hidden);
    {
        // fixtures may place elements on a locked layer only by moving them there
        host->Project().Find(onLocked)->elem.header.layer = locked;
    }
    API_Element e = Read(onLocked);
    API_Element mask{};
    // The position is marked but its value is the one already stored: the layer alone is the
    // reason for the refusal.
    API_ELEM_MASK_SET(mask, hotspot, pos);
    EXPECT_EQ(Step([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), APIERR_LOCKEDLAY);
    // The list mixes an element that may not be deleted with one that may, to show that the
    // deletion is not carried out in part.
    GS::Array<API_Guid> both{onLocked, onHidden};
    EXPECT_EQ(Step([&] { return ACAPI_Element_Delete(both); }), APIERR_LOCKEDLAY);

    // the step failed as a whole: the deletable element came back too
    EXPECT_TRUE(ACAPI_Element_Filter(onHidden, 0));
    GS::Array<API_Guid> hiddenOnly{onHidden};
    EXPECT_EQ(Step([&] { return ACAPI_Element_Delete(hiddenOnly); }), NoError);
    // With no flags set the filter answers only whether the element is there, so it serves as an
    // existence test before and after the deletion.
    EXPECT_FALSE(ACAPI_Element_Filter(onHidden, 0));

    // creating on a locked layer
    API_Element h{};
    h.header.typeID = API_ElemType_Hotspot;
    h.header.layer = locked;
    EXPECT_EQ(Step([&] { return ACAPI_Element_Create(&h, nullptr); }), APIERR_LOCKEDLAY);
}

TEST_F(HostDbTest, ElementListsAreInCreationOrderAndFiltered)
{
    host->AddStory(1, 3.0, "First");
    const API_AttributeIndex locked = host->AddLayer("Locked", APILay_Locked);
    const API_AttributeIndex hidden = host->AddLayer("Hidden", APILay_Hidden);
    // Each hotspot differs in one property: a is plain, b is on the hidden layer, c is on story 1
    // and d ends up on the locked layer. The lists below can therefore be read off directly:
    // editable drops d, visible drops b, and active floor with editable leaves a and b.
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid line = host->AddLine({0, 0}, {1, 1});
    const API_Guid b = host->AddHotspot(1, 0, hidden);
    const API_Guid c = host->AddHotspot(2, 0, 1, 1);
    const API_Guid d = host->AddHotspot(3, 0);
    host->Project().Find(d)->elem.header.layer = locked;

    auto list = [](API_ElemTypeID type, std::uint32_t flags) {
        GS::Array<API_Guid> out;
        EXPECT_EQ(ACAPI_Element_GetElemList(type, &out, API_VariationGeneric, flags), NoError);
        return out;
    };
    EXPECT_EQ(list(API_ElemType_Hotspot, 0), (GS::Array<API_Guid>{a, b, c, d}));
    // API_ElemType_None stands for all types here: four hotspots and the line make 5.
    EXPECT_EQ(list(API_ElemType_None, 0).GetSize(), 5u);
    EXPECT_EQ(list(API_ElemType_Hotspot, APIFilt_IsEditable), (GS::Array<API_Guid>{a, b, c}));
    EXPECT_EQ(list(API_ElemType_Hotspot, APIFilt_OnVisLayer), (GS::Array<API_Guid>{a, c, d}));
    EXPECT_EQ(list(API_ElemType_Hotspot, APIFilt_OnActFloor | APIFilt_IsEditable), (GS::Array<API_Guid>{a, b}));
    EXPECT_TRUE(ACAPI_Element_Filter(line, 0));
}

TEST_F(HostDbTest, SelectionCountsEditableElementsAndAnswersNosel)
{
    const API_AttributeIndex locked = host->AddLayer("Locked", APILay_Locked);
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid b = host->AddLine({0, 0}, {1, 0});
    // The line is moved to the locked layer through the stored record, which makes it the one
    // element that counts as selected but not as editable.
    host->Project().Find(b)->elem.header.layer = locked;

    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), APIERR_NOSEL);
    EXPECT_EQ(info.typeID, API_SelEmpty);
    // The marquee handle in info belongs to the caller, so it is freed before info is filled
    // again.
    BMKillHandle(info.marquee);

    API_Neig n1{}, n2{};
    // Only the guids are given, and in the reverse of creation order. The result must keep this
    // order and fill in the neig kinds from the element types.
    n1.guid = b;
    n2.guid = a;
    ASSERT_EQ(ACAPI_Element_Select(GS::Array<API_Neig>{n1, n2}, true), NoError);
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false), NoError);
    BMKillHandle(info.marquee);
    EXPECT_EQ(info.sel_nElem, 2);
    EXPECT_EQ(info.sel_nElemEdit, 1);
    ASSERT_EQ(neigs.GetSize(), 2u);
    EXPECT_EQ(neigs[0].guid, b);  // selection order
    EXPECT_EQ(neigs[0].neigID, API_Neig_Line);
    EXPECT_EQ(neigs[1].neigID, API_Neig_Hotspot);

    // With the last argument true the list holds only editable elements, so the line on the locked
    // layer drops out.
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, true), NoError);
    BMKillHandle(info.marquee);
    ASSERT_EQ(neigs.GetSize(), 1u);
    EXPECT_EQ(neigs[0].guid, a);

    // the handle form removes
    GSHandle h = BMAllocateHandle(sizeof(API_Neig), ALLCLEAR, 0);
    reinterpret_cast<API_Neig*>(*h)->guid = b;
    ASSERT_EQ(ACAPI_Element_Select(reinterpret_cast<API_Neig**>(h), 1, false), NoError);
    BMKillHandle(h);
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false), NoError);
    BMKillHandle(info.marquee);
    EXPECT_EQ(info.sel_nElem, 1);

    EXPECT_EQ(ACAPI_Element_DeselectAll(), NoError);
    EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), APIERR_NOSEL);
}

// The project keeps a record's trailing zeros as a count: every read gives
// the record back whole, at its size, after undo and redo as well.
TEST_F(HostDbTest, UserDataWithZerosReadsBackWholeThroughUndoAndRedo)
{
    struct Case {
        const char* name;
        int size;
        int used;  // bytes from the start that are not zero
    };
    for (const Case c : {Case{"zeros after the record", 750, 40}, Case{"all zeros", 54, 0},
                         Case{"no zeros at the end", 54, 54}, Case{"one byte", 1, 1}}) {
        SCOPED_TRACE(c.name);
        // A new hotspot for each case, so that undoing the one step leads back to an element
        // without user data.
        const API_Guid g = host->AddHotspot(0, 0);
        API_Element e = Read(g);
        std::vector<char> record(static_cast<std::size_t>(c.size), 0);
        for (int i = 0; i < c.used; ++i)
            record[static_cast<std::size_t>(i)] = static_cast<char>(i % 3 == 2 ? 0 : i + 1);  // zeros inside too
        API_UserData ud{};
        ud.dataHdl = BMAllocateHandle(c.size, ALLCLEAR, 0);
        std::memcpy(*ud.dataHdl, record.data(), record.size());
        ASSERT_EQ(Step([&] { return ACAPI_Element_SetUserData(&e.header, &ud); }), NoError);
        // Freed before anything is read back, so the bytes compared below can come only from the
        // host's own copy.
        BMKillHandle(ud.dataHdl);
        const auto readBack = [&] {
            API_UserData back{};
            // A single '?' stands for any error. No record in the cases equals it, so a failed
            // read cannot pass for a good one.
            if (ACAPI_Element_GetUserData(&e.header, &back) != NoError)
                return std::vector<char>{'?'};
            std::vector<char> bytes(*back.dataHdl, *back.dataHdl + BMGetHandleSize(back.dataHdl));
            BMKillHandle(back.dataHdl);
            return bytes;
        };
        EXPECT_EQ(readBack(), record);
        // Undo must take away the whole record, and redo must bring it back with its zeros and its
        // full size, not just the stored part.
        ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
        EXPECT_EQ(readBack(), std::vector<char>{'?'});  // none before the step
        ASSERT_EQ(HostModel::Undo::RedoLast(), NoError);
        EXPECT_EQ(readBack(), record);
    }
}

TEST_F(HostDbTest, UserDataFollowsTheDatabasePolicyAndTheSizeCap)
{
    const API_Guid g = host->AddHotspot(0, 0);
    API_Element e = Read(g);
    API_UserData ud{};
    EXPECT_EQ(ACAPI_Element_GetUserData(&e.header, &ud), APIERR_NOUSERDATA);

    ud.dataVersion = 2;
    ud.platformSign = 0x6D6D;
    ud.dataHdl = BMAllocateHandle(750, ALLCLEAR, 0);
    // The values wrap around in a char and repeat only after 256 bytes, so bytes that were moved
    // or left out show up in the comparison below.
    for (int i = 0; i < 750; ++i)
        (*ud.dataHdl)[i] = static_cast<char>(i * 7 + 1);
    // The same call is made twice: first without an undo step, which is refused and recorded, then
    // inside Step, where it succeeds.
    EXPECT_EQ(ACAPI_Element_SetUserData(&e.header, &ud), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);
    ASSERT_EQ(Step([&] { return ACAPI_Element_SetUserData(&e.header, &ud); }), NoError);
    BMKillHandle(ud.dataHdl);
    const std::uint64_t stamp = Read(g).header.modiStamp;

    API_UserData back{};
    ASSERT_EQ(ACAPI_Element_GetUserData(&e.header, &back), NoError);
    ASSERT_EQ(BMGetHandleSize(back.dataHdl), 750);
    for (int i = 0; i < 750; ++i)
        ASSERT_EQ((*back.dataHdl)[i], static_cast<char>(i * 7 + 1)) << i;
    EXPECT_EQ(back.platformSign, 0x6D6D);
    BMKillHandle(back.dataHdl);
    EXPECT_EQ(Read(g).header.modiStamp, stamp);  // user data leaves the stamp alone

    // no memory for the copy: refused, no handle left behind
    const std::size_t live = HostMemory::LiveHandles();
    API_UserData none{};
    // Makes the next handle allocation fail, once. The live count was taken just before, so an
    // equal count afterwards shows that the refused read kept nothing.
    HostMemory::FailNthAllocation(1);
    EXPECT_EQ(ACAPI_Element_GetUserData(&e.header, &none), APIERR_MEMFULL);
    EXPECT_EQ(none.dataHdl, nullptr);
    EXPECT_EQ(HostMemory::LiveHandles(), live);

    // empty user data reads back as an empty handle
    API_UserData empty{};
    // A handle of size 0 is still user data: the read must answer NoError with a handle, unlike an
    // element that has none and answers APIERR_NOUSERDATA.
    empty.dataHdl = BMAllocateHandle(0, ALLCLEAR, 0);
    ASSERT_EQ(Step([&] { return ACAPI_Element_SetUserData(&e.header, &empty); }), NoError);
    BMKillHandle(empty.dataHdl);
    // back still holds the handle freed above, so the host has to notice that it is no longer live
    // and give out a new one.
    ASSERT_EQ(ACAPI_Element_GetUserData(&e.header, &back), NoError);
    ASSERT_NE(back.dataHdl, nullptr);
    EXPECT_EQ(BMGetHandleSize(back.dataHdl), 0);
    BMKillHandle(back.dataHdl);

    // above 1 MB
    API_UserData big{};
    // One byte above the cap, 1048577 bytes. The refusal is also recorded as a violation.
    big.dataHdl = BMAllocateHandle(1024 * 1024 + 1, ALLCLEAR, 0);
    EXPECT_EQ(Step([&] { return ACAPI_Element_SetUserData(&e.header, &big); }), APIERR_BADPARS);
    BMKillHandle(big.dataHdl);
    EXPECT_EQ(TakeViolations(), 1u);

    // while the 3D database is current every user-data call is refused
    API_WindowInfo db3d{};
    db3d.typeID = API_WindowType_3D;
    ASSERT_EQ(ACAPI_Database('CDAT', &db3d), NoError);
    EXPECT_EQ(ACAPI_Element_GetUserData(&e.header, &back), APIERR_BADDATABASE);
    EXPECT_EQ(Step([&] { return ACAPI_Element_DeleteUserData(&e.header); }), APIERR_BADDATABASE);
    // One violation for the read and one for the deletion; having an undo step open does not help
    // while the 3D database is current.
    EXPECT_EQ(TakeViolations(), 2u);
}

TEST_F(HostDbTest, UserDataIsReadIntoTheCallersLiveHandle)
{
    // A full record, one with zero runs inside, a short old-form record and
    // an element without any: read one after another into one handle.
    std::vector<char> full(750, 'x'), holes(750, 0), shortForm(54, 'y');
    // Sets every third byte to a value from 1 to 100, so it is never zero: index 0 gives 1, index
    // 99 gives 100 and index 102 gives 3. Two zeros follow each of them.
    for (std::size_t i = 0; i < holes.size(); i += 3)
        holes[i] = static_cast<char>(i % 100 + 1);
    const API_Guid a = host->AddHotspot(0, 0), b = host->AddHotspot(1, 0), c = host->AddHotspot(2, 0);
    const API_Guid none = host->AddHotspot(3, 0);
    host->SetUserData(a, full);
    host->SetUserData(b, holes);
    host->SetUserData(c, shortForm, 1);
    const auto bytes = [](GSHandle h) { return std::vector<char>(*h, *h + BMGetHandleSize(h)); };
    API_UserData ud{};
    // ud is shared by all the reads, so each call gets the handle left by the one before. The
    // header needs only the guid to name the element.
    const auto read = [&](const API_Guid& g) {
        API_Elem_Head head{};
        head.guid = g;
        return ACAPI_Element_GetUserData(&head, &ud);
    };
    ASSERT_EQ(read(a), NoError);
    const GSHandle h = ud.dataHdl;
    // Counted once the first handle exists; from here on the reads must not change the number.
    const std::size_t live = HostMemory::LiveHandles();
    // The bytes of the last record never show through the next one's zeros.
    ASSERT_EQ(read(b), NoError);
    EXPECT_EQ(ud.dataHdl, h);
    EXPECT_EQ(bytes(h), holes);
    // The record shrinks from 750 to 54 bytes. The handle must stay the same but take the new
    // size, as bytes goes by that size.
    ASSERT_EQ(read(c), NoError);
    EXPECT_EQ(ud.dataHdl, h);
    EXPECT_EQ(bytes(h), shortForm);
    EXPECT_EQ(ud.dataVersion, 1);
    // No record, or no memory to grow the handle: it stays as it was.
    EXPECT_EQ(read(none), APIERR_NOUSERDATA);
    // Going from 54 back to 750 bytes needs memory. When that fails, the old contents and size
    // must survive, and the same read must work once memory is there again.
    HostMemory::FailNthAllocation(1);
    EXPECT_EQ(read(a), APIERR_MEMFULL);
    EXPECT_EQ(ud.dataHdl, h);
    EXPECT_EQ(bytes(h), shortForm);
    ASSERT_EQ(read(a), NoError);
    EXPECT_EQ(bytes(h), full);
    EXPECT_EQ(HostMemory::LiveHandles(), live);
    // A handle already freed is not the host's any more: a new one comes.
    BMKillHandle(h);
    ASSERT_EQ(read(b), NoError);
    EXPECT_EQ(bytes(ud.dataHdl), holes);
    // One handle was freed and one was given out, so the count is the same as before.
    EXPECT_EQ(HostMemory::LiveHandles(), live);
    BMKillHandle(ud.dataHdl);
    // Neither a missing record nor a lack of memory counts as a violation by the caller.
    EXPECT_EQ(TakeViolations(), 0u);
}

TEST_F(HostDbTest, ElementsOfAWorksheetAreReadAndWrittenOnlyWhileItIsCurrent)
{
    const API_WindowInfo ws = host->AddWorksheet("Survey", "W1");
    API_Element h{};
    h.header.typeID = API_ElemType_Hotspot;
    // The fixture puts the hotspot straight into the worksheet by its database key, while another
    // database is still current.
    const API_Guid g = host->AddElement(h, {}, HostModel::DbKey{ws.typeID, ws.databaseUnId});
    ASSERT_NE(g, APINULLGuid);

    API_Element e{};
    e.header.guid = g;
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_BADDATABASE);
    EXPECT_EQ(TakeViolations(), 1u);

    ASSERT_EQ(ACAPI_Database('CDAT', const_cast<API_WindowInfo*>(&ws)), NoError);
    EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
    API_UserData ud{};
    ud.dataHdl = BMAllocateHandle(54, ALLCLEAR, 0);
    EXPECT_EQ(Step([&] { return ACAPI_Element_SetUserData(&e.header, &ud); }), NoError);
    BMKillHandle(ud.dataHdl);
    GS::Array<API_Guid> list;
    // The list covers the current database only, so it holds just the worksheet's one hotspot.
    ACAPI_Element_GetElemList(API_ElemType_None, &list);
    EXPECT_EQ(list, (GS::Array<API_Guid>{g}));
}

TEST_F(HostDbTest, The3DDatabaseReadsModelElementsButCreatesNothing)
{
    // Four points but three heights: the last point repeats the first to close the triangle and
    // takes no height of its own.
    const API_Guid mesh = host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {4, 0}, {4, 4}, {0, 0}}, 1, {1, 2, 3});
    const API_Guid spot = host->AddHotspot(0, 0);
    API_WindowInfo db3d{};
    db3d.typeID = API_WindowType_3D;
    ASSERT_EQ(ACAPI_Database('CDAT', &db3d), NoError);

    API_WindowInfo win{}, cur{};
    ACAPI_Database('GWIN', &win);
    ACAPI_Database('GDAT', &cur);
    EXPECT_EQ(win.typeID, API_WindowType_FloorPlan);  // 'CDAT' leaves the window alone
    EXPECT_EQ(cur.typeID, API_WindowType_3D);

    API_Element e{};
    e.header.guid = mesh;
    EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
    e.header.guid = spot;
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_BADDATABASE);
    API_Element h{};
    h.header.typeID = API_ElemType_Hotspot;
    EXPECT_EQ(Step([&] { return ACAPI_Element_Create(&h, nullptr); }), APIERR_BADDATABASE);
    // One for reading the hotspot and one for creating; the mesh that could be read adds none.
    EXPECT_EQ(TakeViolations(), 2u);

    API_WindowInfo nowhere{};
    // A worksheet window without a database id names no existing worksheet, so the switch is
    // refused.
    nowhere.typeID = API_WindowType_Worksheet;
    EXPECT_EQ(ACAPI_Database('CDAT', &nowhere), APIERR_BADWINDOW);
}

TEST_F(HostDbTest, DeletedElementsAnswerDeletedAndLeaveTheSelection)
{
    const API_Guid g = host->AddHotspot(0, 0);
    host->Select({g});
    GS::Array<API_Guid> guids{g};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(guids); }), NoError);
    API_Element e{};
    e.header.guid = g;
    // The host remembers the guids of deleted elements and answers differently for a guid that
    // names nothing, such as the null guid below.
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_DELETED);
    e.header.guid = APINULLGuid;
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_BADID);
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    // The element was selected before the deletion and never deselected, so the host itself must
    // have dropped it from the selection.
    EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), APIERR_NOSEL);
}

TEST_F(HostDbTest, DefaultsChangeOnlyInMarkedFieldsAndToolChangesAreNotified)
{
    API_Element def{};
    def.header.typeID = API_ElemType_PolyLine;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&def, nullptr), NoError);
    const std::int32_t ltype = def.polyLine.ltypeInd;
    def.polyLine.pen = 1;
    // Altered but not marked in the mask, so the stored default must keep the line type saved in
    // ltype.
    def.polyLine.ltypeInd = ltype + 3;
    API_Element mask{};
    API_ELEM_MASK_SET(mask, polyLine, pen);
    def.polyLine.pen = 17;
    ASSERT_EQ(ACAPI_Element_ChangeDefaults(&def, nullptr, &mask), NoError);
    API_Element again{};
    again.header.typeID = API_ElemType_PolyLine;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&again, nullptr), NoError);
    EXPECT_EQ(again.polyLine.pen, 17);
    EXPECT_EQ(again.polyLine.ltypeInd, ltype);

    API_Element camera{};
    camera.header.typeID = API_ElemType_Camera;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&camera, nullptr), NoError);
    EXPECT_EQ(camera.camera.cameraZ, 1.6);

    // Static, so the handler can use it without a capture, which a plain function pointer does not
    // allow. It is reset by hand because its value outlives one run of the test.
    static int toolChanges = 0;
    toolChanges = 0;
    ACAPI_Notify_CatchToolChange([](const API_ToolBoxItem* item) {
        // Any other tool adds 100, so the final value 1 proves one call with the mesh tool and
        // nothing else.
        toolChanges += item->typeID == API_ElemType_Mesh ? 1 : 100;
        return NoError;
    });
    API_ToolBoxItem tool{};
    tool.typeID = API_ElemType_Mesh;
    ASSERT_EQ(ACAPI_Environment('STBX', &tool), NoError);
    API_ToolBoxItem now{};
    ASSERT_EQ(ACAPI_Environment('GTBX', &now), NoError);
    EXPECT_EQ(now.typeID, API_ElemType_Mesh);
    // The action is ended before the count is checked, so a notification held back until then is
    // counted as well.
    host->EndAction();
    EXPECT_EQ(toolChanges, 1);
}

}  // namespace
