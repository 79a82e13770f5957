/*
 * Maps ShareSettings to and from the "sharing" group, where both directions must use the same key
 * names or a saved value comes back as its default.
 */
#include "qire/sharing/share_settings.h"

#include <QSettings>

namespace qire::sharing {

QSettings UserSettings()
{
    // A QSettings can be neither copied nor moved, so it has to be built in the return statement
    // itself.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qire"), QStringLiteral("qire"));
}

ShareSettings ReadShareSettings(QSettings& settings)
{
    ShareSettings share;
    settings.beginGroup(QStringLiteral("sharing"));
    share.Enabled = settings.value(QStringLiteral("enabled"), false).toBool();
    // Tidied on reading only: a stored " n0call " comes back as "N0CALL".
    share.Callsign = settings.value(QStringLiteral("callsign")).toString().trimmed().toUpper();
    share.Latitude = settings.value(QStringLiteral("latitude"), 0.0).toDouble();
    share.Longitude = settings.value(QStringLiteral("longitude"), 0.0).toDouble();
    share.NoradId = settings.value(QStringLiteral("norad_id"), 0).toInt();
    // The default stands in only for a missing key; a stored empty text gives an empty URL, which
    // Complete refuses.
    share.Server = QUrl(settings.value(QStringLiteral("server"), QString::fromLatin1(DefaultServer)).toString());
    share.Partial = settings.value(QStringLiteral("partial"), false).toBool();
    // Without this the caller's later keys would still land under "sharing".
    settings.endGroup();
    return share;
}

void WriteShareSettings(QSettings& settings, const ShareSettings& share)
{
    settings.beginGroup(QStringLiteral("sharing"));
    settings.setValue(QStringLiteral("enabled"), share.Enabled);
    settings.setValue(QStringLiteral("callsign"), share.Callsign);
    settings.setValue(QStringLiteral("latitude"), share.Latitude);
    settings.setValue(QStringLiteral("longitude"), share.Longitude);
    settings.setValue(QStringLiteral("norad_id"), share.NoradId);
    settings.setValue(QStringLiteral("server"), share.Server.toString());
    settings.setValue(QStringLiteral("partial"), share.Partial);
    settings.endGroup();
}

}  // namespace qire::sharing
