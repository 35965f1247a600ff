// A plane vector.
#pragma once

struct VF_Vector2D {
    double x;
    double y;

    // Whether the two vectors are parallel within tol; when they are and ratio
    // is given, *ratio receives this vector's multiple of the other.
    bool IsParallelTo(VF_Vector2D const& other, double* ratio, double tol) const;
};
