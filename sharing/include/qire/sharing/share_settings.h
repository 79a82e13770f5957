// What sharing frames with the satellite's team needs from the user, kept in
// the user's settings (~/.config/qire/qire.conf, group "sharing"). Sharing is
// off until the user turns it on; until then neither the callsign nor the
// position leaves the machine.
#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace qire::sharing {

inline constexpr const char* DefaultServer = "https://db.satnogs.org/api/telemetry/";

struct ShareSettings {
    bool Enabled = false;
    QString Callsign;
    double Latitude = 0.0;   // degrees, north positive
    double Longitude = 0.0;  // degrees, east positive
    int NoradId = 0;         // the satellite's catalogue number
    QUrl Server = QUrl(QString::fromLatin1(DefaultServer));
    bool Partial = false;    // partial frames too, when the user ticks it

    // Enough to send: a callsign, a catalogue number and a server.
    bool Complete() const { return !Callsign.isEmpty() && NoradId > 0 && Server.isValid() && !Server.isEmpty(); }
};

// The user's settings file of the program.
QSettings UserSettings();
ShareSettings ReadShareSettings(QSettings& settings);
void WriteShareSettings(QSettings& settings, const ShareSettings& share);

}  // namespace qire::sharing
