// The defaults every new object starts from: the parameters of the
// preferences part "ZR_PREFS" with the user's preferences file laid over
// them, or the built-in values; storing the records as the user's defaults
// and going back to the part's own; and the language of the localizator part.
#include "addon/1_vocabulary/Main.hpp"

#include <cstring>

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/parts/LocalizatorLP.hpp"
#include "addon/1_vocabulary/parts/PrefsLP.hpp"
#include "framework/core/VF_File.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Preferences.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/io/FileSystem.hpp"
#include "host/types/Report.hpp"

namespace {

constexpr const char* kPrefsPart = "ZR_PREFS";
constexpr const char* kLocalizatorPart = "ZR_Localizator";
// The defaults could not be stored or loaded.
constexpr CodeErrs kErrPrefs = static_cast<CodeErrs>(49);

// The values index kKindNames and select the cases in Prefs and BuiltIn, so a new kind needs a
// name at the same position, a case in both switches and an entry in each of the three orders
// below. A kind absent from kInitOrder would get neither preferences nor built-in values in
// InitDefaults.
enum Kind {
    kPoint, kConstraint, kOutline, kContour, kTerrain, kPlateau, kRoad, kSection, kSidewalk, kBasin, kBuilding,
    kPaint, kWall, kRetaining, kMarker, kSlope, kBridge, kRailway, kDitch, kCurb, kGradient, kGlobal,
};

// Read with the Kind as index: kWall is 12, and entry 12 is "walls". A name inserted out of step
// would make the report in InitDefaults speak of the wrong objects.
const char* const kKindNames[] = {
    "survey points", "break lines", "outline", "contour lines", "terrain", "plateaus", "roads", "road sections",
    "sidewalks", "basins", "buildings", "painted areas", "walls", "retaining walls", "markers", "slope ranges",
    "bridges", "railways", "ditches", "curbs", "gradient arrows", "general settings",
};

// The orders of the three operations: reading at a palette opening, storing,
// and going back to the part's values.
constexpr Kind kInitOrder[] = {kPoint,    kConstraint, kOutline, kContour, kTerrain, kPlateau, kRoad,   kSection,
                               kSidewalk, kBasin,      kBuilding, kPaint,  kWall,    kRetaining, kMarker, kSlope,
                               kBridge,   kRailway,    kDitch,    kCurb,   kGradient, kGlobal};
// The three orders hold the same 22 kinds and differ only between kBridge and kGradient: reading
// takes railway, ditch, curb; storing takes ditch, curb, railway; going back takes ditch, railway,
// curb. Storing and going back stop at the first failure, so the order settles which kinds have
// been handled by then.
constexpr Kind kStoreOrder[] = {kPoint,    kConstraint, kOutline, kContour, kTerrain, kPlateau, kRoad,   kSection,
                                kSidewalk, kBasin,      kBuilding, kPaint,  kWall,    kRetaining, kMarker, kSlope,
                                kBridge,   kDitch,      kCurb,     kRailway, kGradient, kGlobal};
constexpr Kind kLoadOrder[] = {kPoint,    kConstraint, kOutline, kContour, kTerrain, kPlateau, kRoad,   kSection,
                               kSidewalk, kBasin,      kBuilding, kPaint,  kWall,    kRetaining, kMarker, kSlope,
                               kBridge,   kDitch,      kRailway,  kCurb,   kGradient, kGlobal};

// Pairs one kind with its PrefsLP method and its record in Main. Mode 0 takes the record's values
// from the parameters, as InitDefaults and LoadSettings need; mode 1 puts the record into the
// parameters for StoreSettings. False means the kind failed, and the caller decides whether to
// fall back or to stop.
bool Prefs(PrefsLP& lp, Main& m, Kind kind, short mode)
{
    switch (kind) {
    case kPoint: return lp.DefaultsPoint(m.pointData, mode);
    case kConstraint: return lp.DefaultsConstraint(m.constraintData, mode);
    case kOutline: return lp.DefaultsOutline(m.outlineData, mode);
    case kContour: return lp.DefaultsContourLine(m.contourLineData, mode);
    case kTerrain: return lp.DefaultsTerrain(m.terrainData, mode);
    case kPlateau: return lp.DefaultsDigging(m.diggingData, mode);
    case kRoad: return lp.DefaultsRoad(m.roadData, mode);
    case kSection: return lp.DefaultsSection(m.sectionData, mode);
    case kSidewalk: return lp.DefaultsSidewalk(m.sideWalkData, mode);
    case kBasin: return lp.DefaultsBasin(m.basinData, mode);
    case kBuilding: return lp.DefaultsBuilding(m.buildingData, mode);
    case kPaint: return lp.DefaultsPaint(m.paintData, mode);
    case kWall: return lp.DefaultsWall(m.wallData, mode);
    case kRetaining: return lp.DefaultsObstacle(m.obstacleData, mode);
    case kMarker: return lp.DefaultsMarker(m.markerData, mode);
    case kSlope: return lp.DefaultsSlope(m.slopeRangeData, mode);
    case kBridge: return lp.DefaultsBridge(m.bridgeData, mode);
    case kRailway: return lp.DefaultsRailway(m.railwayData, mode);
    case kDitch: return lp.DefaultsDitch(m.ditchData, mode);
    case kCurb: return lp.DefaultsCurb(m.curbData, mode);
    case kGradient: return lp.DefaultsGradient(m.gradientData, mode);
    case kGlobal: return lp.DefaultsGlobal(m.globalData, mode);
    }
    return false;
}

// The contour record's depth-band colours, components stored as fractions of 255.
void BuiltInDepthColours(ContourLineData& c)
{
    static const int kRGB[4][3] = {{133, 36, 5}, {182, 116, 40}, {114, 166, 11}, {210, 240, 4}};
    for (int k = 0; k < 4; ++k) {
        // The divisor has to stay a double: 133 / 255.0 gives about 0.522, while an integer
        // division would turn every component of this table into 0.
        c.depthColour[k].f_red = kRGB[k][0] / 255.0;
        c.depthColour[k].f_green = kRGB[k][1] / 255.0;
        c.depthColour[k].f_blue = kRGB[k][2] / 255.0;
    }
}

// The contour fields no preference carries, whatever the branch.
void ContourFixed(ContourLineData& c)
{
    c.lowest = 0.0;
    c.highest = 30.0;
    c.step = 1.0;
    c.mainStep = 5;
    c.useMiddle1 = 0;
    c.useMiddle2 = 0;
    // The depth limits ascend, 0, 20, 25 and 30, with the two middle ones switched off at first by
    // the useMiddle flags above.
    c.depthLowest = 0.0;
    c.middle1 = 20.0;
    c.middle2 = 25.0;
    c.depthHighest = 30.0;
    BuiltInDepthColours(c);
}

// Gives one record values that depend on neither the part nor the preferences file. Some records
// fill themselves through Default, the others are set field by field here. The cases written out
// here leave the layer alone, so InitDefaults has to call AssignLayers afterwards.
void BuiltIn(Main& m, Kind kind)
{
    switch (kind) {
    case kPoint: m.pointData.Default(); return;
    case kConstraint:
        m.constraintData.pen = 64;
        m.constraintData.lineType = 1;
        return;
    case kOutline: {
        OutlineData& o = m.outlineData;
        o.contourPen = 13;
        o.fillPen = 13;
        o.fillBkgPen = 0;
        o.fill = 65;
        o.contourLineType = 1;
        o.id = VF_String("OUTLINE", VF_String::EncASCII);
        return;
    }
    case kContour: {
        ContourLineData& c = m.contourLineData;
        // Needed here as well, because PreferenceFixed runs only in the preference branch: without
        // this call the range, the steps and the depth colours would stay unset when every kind is
        // built in.
        ContourFixed(c);
        c.lineType = 1;
        c.pen = 8;
        c.show2D = 1;
        c.show3D = 1;
        c.showSection = 0;
        c.mainLines = 0;
        c.mainPen = 54;
        c.depthPen = 4;
        c.colourIndex2 = 19;
        c.colourIndex4 = 121;
        c.colourIndex3 = 144;
        c.colourIndex1 = 104;
        return;
    }
    case kTerrain: m.terrainData.Default(); return;
    case kPlateau: m.diggingData.Default(); return;
    case kRoad: m.roadData.Default(); return;
    case kSection: m.sectionData.Default(); return;
    case kSidewalk: m.sideWalkData.Default(); return;
    case kBasin: m.basinData.Default(); return;
    case kBuilding: m.buildingData.Default(); return;
    case kPaint: m.paintData.Default(); return;
    case kWall: m.wallData.Default(); return;
    case kRetaining: m.obstacleData.Default(); return;
    case kMarker: m.markerData.Default(); return;
    case kSlope: m.slopeRangeData.Default(); return;
    case kBridge: m.bridgeData.Default(); return;
    case kRailway: m.railwayData.Default(); return;
    case kDitch: m.ditchData.Default(); return;
    case kCurb: m.curbData.Default(); return;
    case kGradient: {
        GradientData& g = m.gradientData;
        g.textColour = 5;
        g.bold = 0;
        g.italic = 0;
        g.underline = 0;
        g.kept = 0;
        g.fontSize = 3;
        g.lineColour = 5;
        g.unit = 0;
        g.id = VF_String("GRADIENT", VF_String::EncASCII);
        g.directionX = 0.0;
        g.directionY = 0.0;
        g.slope = 0.0;
        return;
    }
    case kGlobal: {
        GlobalData& g = m.globalData;
        g.deleteFlag = 0;
        g.obstacleShow2D = 0;
        g.obstaclePen = 10;
        g.obstacleLineType = 5;
        g.sidewalkWidth = 3.0;
        g.roadWidth = 6.0;
        g.retainingThickness = 0.5;
        g.paintMat = 77;
        g.paintReal = 0.01;
        g.cameraDistance = 10.0;
        g.worksheetName = VF_String();
        g.worksheetRef = VF_String();
        g.sosiPen = 10;
        g.sosiLineType = 1;
        g.roadAlignment = 2;
        g.railwayAlignment = 2;
        return;
    }
    }
}

// What the preference branch sets whatever the preferences held.
void PreferenceFixed(Main& m)
{
    // This runs after the loop over the kinds, so it overrides what Prefs read and also what
    // BuiltIn put in for a kind that failed. The obstacle pens of plateaus and roads, for example,
    // end as 3 either way, while the general settings keep their own obstaclePen.
    m.pointData.codeNumber = 1;
    m.pointData.level = 0.0;
    m.pointData.comment = VF_String();
    ContourFixed(m.contourLineData);
    m.diggingData.sloped = 0;
    m.diggingData.obstacleShow2D = 0;
    m.diggingData.obstaclePen = 3;
    m.diggingData.obstacleLineType = 5;
    m.roadData.obstacleShow2D = 0;
    m.roadData.obstaclePen = 3;
    m.roadData.obstacleLineType = 5;
    m.wallData.position = VF_String("left", VF_String::EncASCII);
    m.bridgeData.position = VF_String("left", VF_String::EncASCII);
    m.sideWalkData.surfaceMat = 4;
    m.sideWalkData.fillMat = 7;
    m.sideWalkData.cutMat = 7;
    m.curbData.material = 7;
    m.markerData.net = 0;
    m.markerData.stepX = 10.0;
    m.markerData.stepY = 10.0;
    m.markerData.active = 1;
    m.slopeRangeData.show3D = 0;
    m.slopeRangeData.raise = 0.03;
    m.slopeRangeData.showZeros = 0;
    m.slopeRangeData.show2D = 1;
    m.globalData.paintReal = 0.01;
    m.globalData.worksheetName = VF_String();
    m.globalData.worksheetRef = VF_String();
    m.globalData.sosiPen = 10;
    m.globalData.sosiLineType = 1;
    m.globalData.roadAlignment = 2;
    m.globalData.railwayAlignment = 2;
    m.buildingData.DefaultBase();
    m.basinData.DefaultBase();
    m.railwayData.DefaultBase();
}

// New objects go on the layer the host's mesh tool uses now (1 when the
// host cannot tell).
void AssignLayers(Main& m)
{
    // The host picks the tool by the type in the header, so the element is cleared and its typeID
    // set before the call. If the call fails, `layer` keeps its start value 1.
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.typeID = API_ElemType_Mesh;
    std::int32_t layer = 1;
    if (ACAPI_Element_GetDefaults(&mesh, nullptr) == NoError)
        layer = static_cast<std::int32_t>(mesh.header.layer);
    m.pointData.layer = layer;
    m.constraintData.layer = layer;
    m.outlineData.layer = layer;
    m.terrainData.layer = layer;
    m.contourLineData.layer = layer;
    m.contourElemsData.layer = layer;
    m.diggingData.layer = layer;
    m.roadData.layer = layer;
    m.sectionData.layer = layer;
    m.paintData.layer = layer;
    m.wallData.layer = layer;
    // Buildings, basins and railways take the layer through SetAttributeIndex, and the index
    // belongs to the record: 9, 8 and 0. It must not be carried over from one of them to another.
    // The general settings get no layer.
    m.buildingData.SetAttributeIndex(9, layer);
    m.sideWalkData.layer = layer;
    m.basinData.SetAttributeIndex(8, layer);
    m.markerData.layer = layer;
    m.obstacleData.layer = layer;
    m.slopeRangeData.layer = layer;
    m.bridgeData.layer = layer;
    m.railwayData.SetAttributeIndex(0, layer);
    m.ditchData.layer = layer;
    m.curbData.layer = layer;
    m.gradientData.layer = layer;
}

// The preferences part's parameters, owned for one call.
struct PartParams {
    // Owned by this object and released in the destructor, so the early returns of the callers
    // need no cleanup. Keep one object per handle: a copy would dispose of the same handle a
    // second time. A PrefsLP built on the handle must not outlive it.
    API_AddParType** handle = nullptr;
    ~PartParams() { ACAPI_DisposeAddParHdl(&handle); }
    bool Read(long index)
    {
        double a = 0.0, b = 0.0;
        long count = 0;
        // The index is tested first, so a part that was not found (0 or less) never reaches
        // Params. `a`, `b` and `count` only receive results that nobody here needs.
        return index > 0 && VF_LibPart::Params(index, &handle, &a, &b, &count) && handle != nullptr;
    }
};

// The preferences part among the loaded libraries, else after loading the
// library folder and asking the user (with the framework's alert when it
// is still missing); -1 then.
long FindPrefsPartFull()
{
    long index = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String(kPrefsPart, VF_String::EncASCII), index, true,
                                     VF_String("", VF_String::EncPlatform), API_LibTypeObject))
        return -1;
    return index;
}

// Writes the whole file beside its final place, then puts it there in one
// step: a failure leaves the previous file as it was.
bool WritePreferences(VF_Preferences& prefs)
{
    // An empty location means there is no place to write to, and the function gives up before
    // creating anything.
    const VF_Location target = VF_Preferences::GetDefaultPrefLoc();
    if (target.IsEmpty())
        return false;
    VF_Location temp = target;
    temp += ".writing";
    if (!prefs.SavePreferences(temp)) {
        // Both failure paths delete the temporary file, so a failed attempt leaves neither a
        // half-written file nor a stray complete one beside the preferences.
        VF_File::Delete(temp);
        return false;
    }
    if (IO::fileSystem.Move(IO::Location(temp), IO::Location(target)) != NoError) {
        VF_File::Delete(temp);
        return false;
    }
    return true;
}

}  // namespace

// Fills every record in three steps whose order matters: the values of each kind, then the fixed
// values of the preference branch, then the layers. Each later step overwrites fields of the
// earlier ones.
void Main::InitDefaults()
{
    // These values have no Kind and so no place in the loops below; they are set by hand. The
    // layer 1 is provisional, as AssignLayers replaces it at the end.
    contourElemsData.level = 0.0;
    contourElemsData.pointPen = 4;
    contourElemsData.linePen = 64;
    contourElemsData.lineType = 1;
    contourElemsData.layer = 1;

    PartParams params;
    VF_Preferences prefs;
    const long index = VF_LibPart::Index(kPrefsPart, API_LibTypeObject);
    // The three calls depend on each other from left to right: the part's parameters are read, the
    // user's file is loaded, and its values are laid over the handle. If any of them fails, all
    // kinds take the built-in values, so a readable part without a loadable file is not enough.
    const bool preferences = params.Read(index) &&
                             prefs.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true) &&
                             prefs.ExportToParams(params.handle);
    if (preferences) {
        PrefsLP lp(params.handle);
        for (Kind kind : kInitOrder) {
            // One failing kind does not stop the loop; the others still get their preferences.
            if (Prefs(lp, *this, kind, 0))
                continue;
            // A part without one of the kind's parameters cannot give that
            // kind any value: the built-in ones serve instead of zeros.
            BuiltIn(*this, kind);
            ACAPI_WriteReport("%s: parameter \"%s\" is missing or of another type; %s take the built-in defaults.",
                              false, kPrefsPart, lp.ParamName(lp.lastFailure), kKindNames[kind]);
        }
        PreferenceFixed(*this);
    } else {
        for (Kind kind : kInitOrder)
            BuiltIn(*this, kind);
    }
    AssignLayers(*this);
}

// Copies the records into the parameters in memory first and writes the file only when every kind
// has succeeded, so a failure on the way leaves the user's stored defaults as they were. The
// library part itself is not updated here.
void Main::StoreSettings()
{
    const long index = FindPrefsPartFull();
    // No Errors call on this path, since the search has already told the user that the part is
    // missing.
    if (index <= 0)
        return;
    PartParams params;
    if (!params.Read(index))
        return Errors(kErrPrefs);
    PrefsLP lp(params.handle);
    for (Kind kind : kStoreOrder)
        if (!Prefs(lp, *this, kind, 1))
            return Errors(kErrPrefs);
    VF_Preferences prefs;
    // The import has to follow the loop: the handle holds the part's own values until Prefs has
    // put the records into it.
    prefs.ImportFromParams(params.handle, true);
    if (!WritePreferences(prefs))
        Errors(kErrPrefs);
}

// Goes back to the part's own values by leaving out the step that lays the preferences file over
// them. The same untouched parameters first replace the file and then fill the records, so the
// next InitDefaults starts from the values loaded here.
void Main::LoadSettings()
{
    const long index = FindPrefsPartFull();
    if (index <= 0)
        return;
    PartParams params;
    if (!params.Read(index))
        return Errors(kErrPrefs);
    VF_Preferences prefs;
    prefs.ImportFromParams(params.handle, true);
    // A file left as it was would bring the old values back at the next
    // opening of the palette: the records stay as they are too.
    if (!WritePreferences(prefs))
        return Errors(kErrPrefs);
    PrefsLP lp(params.handle);
    // Stops at the first kind that fails; the kinds before it in kLoadOrder already hold the
    // part's values by then, and the file has been replaced.
    for (Kind kind : kLoadOrder)
        if (!Prefs(lp, *this, kind, 0))
            return Errors(kErrPrefs);
}

// Brings the language parameter of the localizator part in line after a change of interface
// language. The steps go from cheap to costly, and each one that finds nothing to do or fails ends
// the call quietly, so the rebuild happens only after a successful update.
void Main::UpdLocalizator(short previousLanguage)
{
    if (gVF_Language == previousLanguage)
        return;
    const long index = VF_LibPart::Index(kLocalizatorPart, API_LibTypeObject);
    if (index <= 0)
        return;
    VF_LibPartSection section;
    // The parameters are changed in the section's own memory, so `section` has to live until
    // SectionUpd has taken it.
    if (!VF_LibPart::Section(index, 'PARD', section, nullptr, nullptr) || section.data == nullptr)
        return;
    LocalizatorLP lp(reinterpret_cast<API_AddParType**>(section.data));
    // The part counts languages one higher than the interface does: gVF_Language 0 is stored as 1,
    // and 6 as 7.
    const short language = static_cast<short>(gVF_Language + 1);
    short held = 0;
    // Mode 0 reads the stored value. When it already matches, the part is not written and the
    // model is not rebuilt.
    if (!lp.ShrtPar(held, LocalizatorLP::kLanguage, 0) || held == language)
        return;
    // ShrtPar works on a variable in both modes, so the constant `language` is copied before mode
    // 1 writes it.
    short written = language;
    if (!lp.ShrtPar(written, LocalizatorLP::kLanguage, 1))
        return;
    // Placed parts show the new language only once the model is rebuilt.
    if (VF_LibPart::SectionUpd(index, section, nullptr, nullptr)) {
        bool onlyChanged = false;
        ACAPI_Automate('RBLD', &onlyChanged);
    }
}
