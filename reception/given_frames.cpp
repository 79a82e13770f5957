/*
 * Reduces a frame line to its time span and its signs without blanks, and compares that with the
 * lines kept by earlier calls of Add.
 */
#include "qire/reception/given_frames.h"

#include <algorithm>

namespace qire::reception {
namespace {
constexpr double KeptSeconds = 120.0;  // longer than any station's delay
}

GivenFrames::Given GivenFrames::Of(const std::vector<morse::DecodedSign>& line)
{
    Given g;
    bool first = true;
    for (const morse::DecodedSign& sign : line) {
        if (sign.Text.find_first_not_of(" \r\n") == std::string::npos)
            continue;
        if (first)
            g.Start = sign.StartSeconds;
        first = false;
        g.End = sign.EndSeconds;
        g.Signs += sign.Text;
    }
    return g;
}

bool GivenFrames::Repeats(const std::vector<morse::DecodedSign>& line) const
{
    const Given g = Of(line);
    for (const Given& before : given_) {
        // Spans of 10 to 20 s and 14 to 30 s share 6 s, at least half of the shorter one (5 s), so
        // their signs are compared.
        const double overlap = std::min(g.End, before.End) - std::max(g.Start, before.Start);
        if (overlap < 0.5 * std::min(g.End - g.Start, before.End - before.Start) ||
            g.Signs.size() != before.Signs.size())
            continue;
        bool same = true;
        // A '?' in the new line matches anything, but a '?' kept earlier does not match a sign now
        // read, so a better reading still gets through.
        for (std::size_t i = 0; i < g.Signs.size() && same; ++i)
            same = g.Signs[i] == before.Signs[i] || g.Signs[i] == '?';
        if (same)
            return true;
    }
    return false;
}

void GivenFrames::Add(const std::vector<morse::DecodedSign>& line)
{
    given_.push_back(Of(line));
    while (!given_.empty() && given_.front().End < given_.back().End - KeptSeconds)
        given_.pop_front();
}

}  // namespace qire::reception
