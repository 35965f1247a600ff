// Script stand-ins: the host does not interpret library-part scripts. A part's
// 2D symbol and 3D body come from C++ functions registered under the part's
// name (case ignored), written against the small drawing interface below. The
// add-on's library ships its own stand-ins; tests register theirs directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/library/BodySection.hpp"
#include "host/types/ApiBase.hpp"
#include "host/types/ApiParams.hpp"
#include "host/gsroot/UniString.hpp"

struct API_ProfileHatch;

namespace HostStandIn {

// What a stand-in sees of the part being drawn: its parameters by name, its
// nominal sizes, its library index and the scale of the drawing it goes into.
// The parameter handle is not owned.
class Context {
public:
    Context(API_AddParType** params, double a, double b, double zzyzx, std::int32_t libIndex);

    double A() const { return a_; }
    double B() const { return b_; }
    double ZZYZX() const { return zzyzx_; }
    std::int32_t LibIndex() const { return libIndex_; }
    // The drawing's scale denominator N (1:N; 100 unless the drawing says
    // otherwise): a symbol that lays out texts, whose sizes are millimetres
    // on paper, spaces them N / 1000 metres per millimetre.
    double DrawingScale() const { return drawingScale_; }
    // A scale that is not a positive number up to 1:10 000 000 leaves 1:100.
    void SetDrawingScale(double denominator);
    static constexpr double kDefaultDrawingScale = 100.0;

    bool Has(const char* name) const;
    // A scalar number; `fallback` when the parameter is missing or a text.
    double Number(const char* name, double fallback = 0.0) const;
    // A scalar text; the empty text when missing or not a text.
    GS::UniString Text(const char* name) const;
    // Every value of a numeric array, row by row (a scalar gives one value).
    std::vector<double> Numbers(const char* name) const;
    // Every value of a text array, row by row (a scalar text gives one value).
    std::vector<GS::UniString> Texts(const char* name) const;
    // The hatch items of the project's profile attribute whose index the
    // parameter holds, as a script reads a profile parameter; false, with
    // none, when there is no such profile or its image is missing or unreadable.
    bool Profile(const char* name, std::vector<API_ProfileHatch>& hatches) const;
    std::int32_t Dim1(const char* name) const;
    std::int32_t Dim2(const char* name) const;

private:
    const API_AddParType* Find(const char* name) const;

    API_AddParType** params_;
    double a_, b_, zzyzx_;
    std::int32_t libIndex_;
    double drawingScale_ = kDefaultDrawingScale;
};

// A contour list: the outline first, then the holes; each contour is stored
// once (not closed by repeating its first vertex).
using Contours = std::vector<std::vector<API_Coord>>;

struct FillAttributes {
    std::int32_t fillIndex = 0;
    std::int32_t fillPen = 0;
    std::int32_t backgroundPen = 0;
    std::int32_t contourPen = 0;
};

// Receives the 2D symbol, in the part's own frame (metres; the host mirrors,
// turns and moves it as the part is placed). Pen 0 stands for the placed
// part's own pen.
class Sink2D {
public:
    virtual ~Sink2D() = default;
    virtual void Line(API_Coord from, API_Coord to, std::int32_t pen) = 0;
    // A line `widthMm` millimetres wide on paper rather than its pen's own
    // width: a symbol that weighs its lines itself (a contour map's main
    // lines heavier than the others, whatever pens they take their colours
    // from). A sink that draws no widths draws it as a line of the pen.
    virtual void WeightedLine(API_Coord from, API_Coord to, std::int32_t pen, double widthMm)
    {
        (void)widthMm;
        Line(from, to, pen);
    }
    // A hint that about `count` more primitives follow (a contour map's
    // hundreds of thousands of segments), so that a sink that keeps them
    // can make room once. It draws nothing; a sink may ignore it.
    virtual void Expect(std::size_t count) { (void)count; }
    // A circular arc counter-clockwise from begAngle to endAngle (radians);
    // a sweep of 2π or more is the whole circle.
    virtual void Arc(API_Coord centre, double radius, double begAngle, double endAngle, std::int32_t pen) = 0;
    // A polygon with holes (the outline first); the host draws it as a hatch:
    // its border between the hatch-border markers, its fill lines between the
    // fill markers.
    virtual void Polygon(const Contours& contours, const FillAttributes& fill) = 0;
    // Hotspots are numbered from 1 in the order they are emitted; graphic input
    // reports that number as the index of a pick on the part.
    virtual void Hotspot(API_Coord at) = 0;
    // A text with its anchor at `at`, `size` millimetres high on paper,
    // turned by `angle` (radians, counter-clockwise).
    virtual void Text(API_Coord at, const GS::UniString& text, double size, double angle = 0.0,
                      std::int32_t pen = 0) = 0;
};

// Receives the 3D body, in the part's local frame under the current transformation.
class Sink3D {
public:
    virtual ~Sink3D() = default;
    virtual void Prism(const Contours& contours, double bottom, double top) = 0;
    // Faces index into vertices (0-based), counter-clockwise seen from outside.
    virtual void Body(const std::vector<API_Coord3D>& vertices, const std::vector<std::vector<std::int32_t>>& faces) = 0;
    virtual void PushTranslation(double dx, double dy, double dz) = 0;
    virtual void PushScale(double sx, double sy, double sz) = 0;
    // Turns by `angle` (radians, counter-clockwise looking against the axis)
    // about an axis through the local origin.
    virtual void PushRotation(double axisX, double axisY, double axisZ, double angle) = 0;
    // Pops the last `count` transformations (those the function pushed itself).
    virtual void Pop(std::int32_t count) = 0;
    // The body of another part drawn with its own parameters (a site part showing
    // the terrain part named in one of its parameters).
    virtual void PartBody(const GS::UniString& partName, API_AddParType** params) = 0;
};

// The faces of the body another loaded part builds from the script subset
// (a part the host saved from the 3D view), drawn with the caller's context:
// each face's outline (holes left out), counter-clockwise seen from outside,
// in the caller's frame. A plan symbol that shows where another part's body
// lies (a terrain's areas below a level, an area draped on it) reads it so.
// False, with nothing given, when no such part is loaded or its scripts lie
// outside the subset.
bool PartFaces(const GS::UniString& partName, const Context& context, std::vector<std::vector<API_Coord3D>>& faces);
// The bodies of another part's 3D script, for a plan symbol drawn from a body
// (a terrain part the host saved from the 3D view): the part found by name
// among the loaded parts (".gsm" ignored), drawn with its own parameters, in
// its own frame. False with `error` set when there is no such object part or
// its scripts give no body; parts with stand-ins of their own give none here.
bool NamedPartBodies(const GS::UniString& partName, std::vector<HostLibrary::ScriptBody>& bodies, std::string& error);

// Where the profiles come from: the project's attribute table gives the
// extension bytes of a profile index (false when it has none). The host sets
// it once; without it no profile is found.
using ProfileSource = bool (*)(std::int32_t index, std::vector<char>& extension);
void SetProfileSource(ProfileSource source);
using Draw2D = void (*)(const Context&, Sink2D&);
using Draw3D = void (*)(const Context&, Sink3D&);

struct Entry {
    GS::UniString partName;
    Draw2D draw2D = nullptr;  // null: the part has no symbol
    Draw3D draw3D = nullptr;  // null: the part has no body
    std::uint32_t module = 0; // the stand-in module that registered it; 0: registered directly
};

// Registers (or replaces) the stand-in of a part name.
void Register(const GS::UniString& partName, Draw2D draw2D, Draw3D draw3D);
void Unregister(const GS::UniString& partName);
// The stand-in of a part name, case ignored; null when none is registered.
const Entry* Find(const GS::UniString& partName);
void Clear();
// Changes with every registration and removal: bodies drawn by stand-ins are
// kept only while it stays the same.
std::uint64_t Version();

// While a stand-in module's registration function runs, what it registers is
// tagged with the module's id; the count of registrations tells whether it
// registered anything at all.
void BeginModule(std::uint32_t module);
void EndModule();
std::uint64_t RegistrationCount();
// Removes what a module registered (its folder is unloaded, or its
// registration failed half-way).
void UnregisterModule(std::uint32_t module);

// The registration function a library folder's stand-in module exports; the
// library manager calls it when it loads the folder.
using ModuleRegistration = void (*)();
constexpr const char* kModuleRegistrationSymbol = "LantovaRegisterStandIns";

}  // namespace HostStandIn
