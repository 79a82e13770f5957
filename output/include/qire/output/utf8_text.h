// Text that the output formats promise to be UTF-8: the bytes of a beacon
// text or a file name are kept where they are well-formed UTF-8, and each
// ill-formed part becomes one U+FFFD (the longest start of a sequence that
// could still have been valid counts as one part, as the Unicode standard
// recommends).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qire {

inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at the start of `bytes` (not
// empty), or 0 when it is ill-formed; `maximalPart` is then the number of
// bytes to replace by one U+FFFD.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t& maximalPart);

// Appends `bytes` with every ill-formed part replaced by U+FFFD.
void AppendValidUtf8(std::string& out, std::string_view bytes);

}  // namespace qire
