// One frame as the Simple Downlink Share Convention posts it: an
// application/x-www-form-urlencoded body.
#pragma once

#include "qire/archive/archived_frame.h"
#include "qire/sharing/share_settings.h"

#include <QByteArray>

namespace qire::sharing {

// Whether a frame is shared at all: a whole frame ("ok") with a known time,
// or a partial one with a known time when `partialToo`.
bool Shareable(const archive::ArchivedFrame& frame, bool partialToo = false);

// noradID, source, timestamp (ISO 8601, milliseconds, Z), frame (the text's
// ASCII bytes in upper-case hexadecimal), locator=longLat, longitude
// ("13.40E"), latitude ("52.52N"), version.
QByteArray SidsBody(const ShareSettings& settings, const archive::ArchivedFrame& frame, const QByteArray& version);

}  // namespace qire::sharing
