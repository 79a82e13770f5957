// File names in the messages of programs without a window. A name is any
// bytes but "/"-separated NUL-free ones; printed raw, a blank, a line end or
// an escape sequence in it would make the message misleading. So a name is
// always put in single quotes, the way a shell reads it back:
//   pass1.log        -> 'pass1.log'
//   it's.log         -> 'it'\''s.log'
//   a<LF>b.log       -> 'a'$'\n''b.log'
//   caf<0xE9>.log    -> 'caf'$'\351''.log'
// Control bytes and bytes that are not UTF-8 are written as $'\ooo' (octal;
// \t, \n and \r by name); valid UTF-8 text is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace qire {

std::string QuotedName(std::string_view name);

}  // namespace qire
