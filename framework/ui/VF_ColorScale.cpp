// Colour scales between two colours (bitmap blending, colour ramps).
#include "framework/ui/VF_Color.hpp"

void VF_Color::ComputeScale(VF_Color const& first, VF_Color const& second, long const& n, VF_List<VF_Color>& scale)
{
    scale.Reset();
    scale.AddData(first, -1);
    // The ends are added unrounded outside the loop, which fills the n - 2 places between: 0 to
    // 255 with n = 5 gives 0, 63, 127, 191, 255. Below n = 3 it doesn't run, so n - 1 is never 0
    // as divisor.
    for (long k = 1; k <= n - 2; ++k) {
        auto channel = [&](unsigned short a, unsigned short b) {
            const double v = a + (static_cast<double>(b) - a) * static_cast<double>(k) / static_cast<double>(n - 1);
            return static_cast<unsigned short>(static_cast<long>(v));  // toward zero
        };
        scale.AddData(VF_Color{channel(first.red, second.red), channel(first.green, second.green),
                           channel(first.blue, second.blue)}, -1);
    }
    scale.AddData(second, -1);
}
