// A 3D box, shared by the terrain queries and the box split so that both can
// be used in one unit. An empty box has every minimum at the largest double
// and every maximum at its negative.
#pragma once

struct VF_Box3D {
    double xMin;
    double yMin;
    double zMin;
    double xMax;
    double yMax;
    double zMax;
};
