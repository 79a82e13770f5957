// Text between Qt and the paste box: the box holds UTF-8 with line feeds
// (PasteText), Qt hands it UTF-16 from the clipboard, drops, keys and input
// methods, and takes UTF-16 back for the clipboard and the screen.
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace qire {

// Text as the box holds it: UTF-8, every line end a line feed (carriage
// returns, CR LF and the Unicode line and paragraph separators alike),
// non-breaking spaces as blanks. Converted by pieces, so that a paste of
// megabytes is not held twice over in UTF-16.
std::string BoxBytes(QStringView text);

// The box's bytes as Qt text.
QString BoxText(std::string_view bytes);

}  // namespace qire
