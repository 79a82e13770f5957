// The frame lines given out lately, so that one transmission heard by two
// decoders (the receiver's and a station's following the same tone, or a
// keying sideband of a loud beacon) is given out once: a frame line that
// overlaps one given in time and agrees with it on every sign both know,
// knowing nothing it did not, repeats it.
#pragma once

#include "qire/morse/decoded_sign.h"

#include <deque>
#include <string>
#include <vector>

namespace qire::reception {

class GivenFrames {
public:
    bool Repeats(const std::vector<morse::DecodedSign>& line) const;
    void Add(const std::vector<morse::DecodedSign>& line);

private:
    struct Given {
        double Start = 0.0, End = 0.0;
        std::string Signs;  // the line's signs, blanks left out ('?' where unsure)
    };
    static Given Of(const std::vector<morse::DecodedSign>& line);

    std::deque<Given> given_;
};

}  // namespace qire::reception
