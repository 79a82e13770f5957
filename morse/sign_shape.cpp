// Element placement at a sender's dash length.
#include "qire/morse/sign_shape.h"

#include <algorithm>
#include <cmath>

namespace qire::morse {

SignShape ShapeOf(std::string_view code, double dashDots)
{
    SignShape shape;
    // Positions are rounded where they add up, so that the dashes' rounding
    // errors do not.
    double dots = 0.0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i > 0)
            dots += 1.0;
        const int start = static_cast<int>(std::lround(8.0 * dots));
        dots += code[i] == '-' ? dashDots : 1.0;
        const int length = static_cast<int>(std::lround(8.0 * dots)) - start;
        shape.Elements.push_back({start, length});
        const int slots = std::max(1, length / 8);
        const int first = start + (length - 8 * slots) / 2;
        shape.Runs.push_back({first, slots});
        shape.Whole = shape.Whole && first % 8 == 0;
    }
    shape.Eighths = static_cast<int>(std::lround(8.0 * dots));
    return shape;
}

int KeyedEighths(const SignShape& shape, int from, int to)
{
    int keyed = 0;
    for (const KeyedSpan& e : shape.Elements)
        keyed += std::max(0, std::min(to, e.Start + e.Length) - std::max(from, e.Start));
    return keyed;
}

}  // namespace qire::morse
