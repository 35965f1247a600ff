// Solid operations on bodies (subtraction of an operator swept down or up,
// addition) and exact measures of bodies. The exact geometry is hidden in
// SolidOps.cpp; callers see plain bodies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/model3d/Body.hpp"

namespace Model3D {

enum class Operation {
    SubtractDown,  // 'SSUD': the operator swept downwards is subtracted
    SubtractUp,    // 'SSUU': the operator swept upwards is subtracted
    Add,           // 'SADD': the operator is added
};

struct OperatorBody {
    Operation operation = Operation::SubtractDown;
    const Body* body = nullptr;
    // The operator stands beside the target: in plan it meets the target at
    // most along the target's outline (a frame round a terrain, taking away
    // what other operators add beyond it). It takes nothing of the target
    // itself, so it has no say in which part of a large terrain is worked on.
    bool beside = false;
};

struct SolidResult {
    bool ok = false;                 // false: the target itself is not a valid solid
    std::vector<std::string> notes;  // operators left out, and why
    Body body;                       // triangles, vertices within 1e-9 merged
    double volume = 0.0;             // measured exactly on the result before rounding
    double area = 0.0;
};

// Applies the operators to the target in the given order. Subtracted operators
// are swept 1 m beyond the target's box, or beyond `reach` when given (a part
// of a larger target sweeps as far as the whole would). `topFaces`, for a
// trusted height-field target (a terrain), is the count of its leading faces
// that are its top triangles: a large terrain whose operators reach only a
// small part of it is then worked on that part alone, the rest kept as it is.
SolidResult ApplySolidOperations(const Body& target, const std::vector<OperatorBody>& operators,
                                 const Box3* reach = nullptr, std::size_t topFaces = 0);

// How many calls of ApplySolidOperations so far were worked on a part of a
// terrain only: tells a test or a bench which way a call went.
std::size_t PatchedOperationCount();

// Drops the states the operations on a large terrain's patch kept for the
// next call on the same patch (with the 3D model's cache, or for a bench
// that times a first call).
void ForgetPatchStates();
// How many calls so far went on from a state a former call kept: tells a
// test which way a call went.
std::size_t ResumedPatchOperations();

// Trusted bodies become exact meshes directly where their triangles make a
// closed surface, and the checked way otherwise; both give the same mesh.
// Off, every body takes the checked way: for comparing the two.
void UseDirectMeshes(bool on);

// Where the mesh a body's triangles make directly differs from the one the
// checked way makes of them (vertex, halfedge or face, numbering and links),
// "not taken" when the direct way leaves the body to the checked way, or an
// empty text when they are the same: for tests.
std::string DirectMeshDifference(const Body& body);

struct Measures {
    bool ok = false;
    double volume = 0.0;
    double area = 0.0;
};

// Volume and surface area of a closed body.
Measures MeasureBody(const Body& body);

// Makes a body that came from outside the host's own builders (a stand-in's
// drawing) fit to be an operand: it must be closed and free of
// self-intersection; faces are turned so that every closed shell faces
// outwards (a body whose faces disagree comes back as triangles). An empty
// text when it is valid (`body` is then marked trusted), else why not.
std::string ValidateSolid(Body& body);

// One solid of several valid ones: side by side while their boxes are apart,
// united when any two meet. An empty text on success.
std::string CombineSolids(std::vector<Body>& solids, Body& out);

}  // namespace Model3D
