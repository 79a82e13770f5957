/*
 * Decides which frames may be shared and writes one as a form body; SidsBody does not check the
 * frame itself, so Shareable has to be asked beforehand.
 */
#include "qire/sharing/sids_form.h"

#include <QUrl>

#include <cmath>

namespace qire::sharing {
namespace {

// "13.40E", "52.52N": two decimals and the hemisphere's letter.
QString Coordinate(double degrees, char positive, char negative)
{
    // The sign moves into the letter: a latitude of -33.857 becomes "33.86S".
    return QString::number(std::abs(degrees), 'f', 2) + QLatin1Char(degrees < 0 ? negative : positive);
}

}  // namespace

bool Shareable(const archive::ArchivedFrame& frame, bool partialToo)
{
    const bool state = frame.State == FrameState::Decoded || (partialToo && frame.State == FrameState::Partial);
    return state && frame.Utc.has_value();
}

QByteArray SidsBody(const ShareSettings& settings, const archive::ArchivedFrame& frame, const QByteArray& version)
{
    // Every character but the unreserved ones percent-encoded, '+' too.
    QByteArray body;
    // Only values are encoded; keys go in as they are, so they must need no encoding.
    const auto add = [&body](const char* key, const QString& value) {
        if (!body.isEmpty())
            body += '&';
        body += key;
        body += '=';
        body += QUrl::toPercentEncoding(value);
    };
    add("noradID", QString::number(settings.NoradId));
    add("source", settings.Callsign);
    // A frame without a time would go out stamped with time 0, which is why Shareable asks for
    // one.
    add("timestamp", QString::fromStdString(UtcText(frame.Utc.value_or(0))));
    // Two digits a byte: "K5" becomes "4B35".
    add("frame", QString::fromLatin1(QByteArray::fromStdString(frame.Text).toHex().toUpper()));
    add("locator", QStringLiteral("longLat"));
    add("longitude", Coordinate(settings.Longitude, 'E', 'W'));
    add("latitude", Coordinate(settings.Latitude, 'N', 'S'));
    add("version", QString::fromLatin1(version));
    return body;
}

}  // namespace qire::sharing
