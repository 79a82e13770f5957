/*
 * Converts between Qt's UTF-16 strings and the UTF-8 bytes the paste box holds. On the way in the
 * different line breaks become line feeds and no-break spaces become blanks; the way back only
 * decodes, so the original characters do not return.
 */
#include "qire/window/paste_bytes.h"

#include <algorithm>

namespace qire {

std::string BoxBytes(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    constexpr qsizetype Piece = 64 * 1024;
    QString piece;
    // Kept across pieces, so that a CR LF pair split between two of them is still one break:
    // "a\r\nb" becomes "a\nb" wherever the cut falls.
    bool afterCr = false;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + Piece);
        if (to < text.size() && text.at(to).isLowSurrogate())
            --to;  // never between the halves of a surrogate pair
        piece.clear();
        for (const QChar c : text.mid(from, to - from)) {
            const bool lineFeedAfterCr = afterCr && c == u'\n';
            afterCr = c == u'\r';
            switch (c.unicode()) {
            case u'\n':
                if (!lineFeedAfterCr)
                    piece += u'\n';
                break;
            case u'\r':
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator:
                piece += u'\n';
                break;
            case QChar::Nbsp:
                piece += u' ';
                break;
            default:
                piece += c;
                break;
            }
        }
        bytes += piece.toStdString();
        from = to;
    }
    return bytes;
}

QString BoxText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace qire
