// Text as other programs save it, for the readers' tests: UTF-16 either
// way round, with or without its byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace qire::test {

// `text` as UTF-16, low byte first when `little`, after the byte-order
// mark when `mark`.
std::string Utf16(std::u16string_view text, bool little, bool mark = true);
// The same for ASCII text.
std::string Utf16(std::string_view ascii, bool little, bool mark = true);

}  // namespace qire::test
