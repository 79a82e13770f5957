// File > Sharing: off until ticked, refuses to turn on without what sharing
// needs, saves what it shows, starts sharing at once with a partial frame
// too when ticked, and its panel counts what the server took.
#include "window_fixture.h"

#include "qire/telemetry/load.h"
#include "qire/sharing/share_settings.h"
#include "qire/sharing/sids_sender.h"
#include "qire/window/archive_keeper.h"
#include "qire/window/sharing_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <vector>

namespace qire::test {
namespace {

// Follows the sharing settings from the panel to the wire. The fixture opens an archive and the
// panel; a test fills in the widgets and calls Save, which stores the settings and gives the
// archive a sender or takes it away. Frames then handed to the archive go out as HTTP posts to a
// small server in the same process. That server runs on the test's own event loop, so waiting for
// it must keep events running, as qWaitFor does.
constexpr UtcMs kPass = 1796120553000;  // 2026-12-01T10:22:33Z

// A SiDS server that answers 201 to every whole POST and keeps their bodies.
class TakingServer : public QObject {
public:
    TakingServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one; Port() is 0 if listening failed.
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return server_.serverPort(); }
    std::vector<QByteArray> Bodies;

private:
    // TCP may deliver a request in pieces, so bytes gather per socket and each call returns early
    // until the head and the whole body are there.
    void Read(QTcpSocket* socket)
    {
        QByteArray& got = pending_[socket];
        got += socket->readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = got.left(end).toLower();
        const qsizetype length = head.indexOf("content-length:");
        // The name with its colon is 15 characters, so for "content-length: 128" the text from
        // there to the CR trims to 128. The head was lower-cased to match any spelling; without
        // the header the body counts as empty.
        const int bodySize = length < 0 ? 0 : head.mid(length + 15, head.indexOf('\r', length) - length - 15).trimmed().toInt();
        if (got.size() < end + 4 + bodySize)
            return;
        Bodies.push_back(got.mid(end + 4, bodySize));
        // `got` refers into this entry, so the body has to be copied out before the erase.
        pending_.erase(socket);
        socket->write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->flush();
        // Closes only after the pending reply bytes are written; each connection serves one
        // request.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    // Bytes received so far for requests that are not yet whole.
    std::map<QTcpSocket*, QByteArray> pending_;
};

class SharingPanelTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(window->Archive().Open(QDir(WorkDir()).filePath(QStringLiteral("archive.sqlite"))));
        window->findChild<QAction*>(QStringLiteral("FileSharing"))->trigger();
        ASSERT_TRUE(Panel().isVisible());
    }

    SharingPanel& Panel() const { return window->Sharing(); }
    // Throws rather than returning null, so a renamed widget fails the test with its name instead
    // of crashing it.
    template <typename T>
    T& Field(const char* name) const
    {
        T* field = Panel().findChild<T*>(QLatin1String(name));
        if (!field)
            throw std::runtime_error(std::string("no field ") + name);
        return *field;
    }

    // A frame heard from a recording at `utc`, as the listener hands it on.
    void Hear(const std::string& line, UtcMs utc)
    {
        // The line goes through the paste parser and must give exactly one frame. A failed ASSERT
        // here leaves only this helper; the calling test goes on.
        const Load load = LoadOfText("", line, TextKind::Pasted);
        ASSERT_EQ(load.Frames().size(), 1u);
        std::vector<listen::HeardFrame> heard{{1, load.Frames()[0].Record, HeardAt{}}};
        window->Archive().KeepHeard(heard, QStringLiteral("station_2026-12-01T10-22-33.wav"), utc, false);
    }

    // Reads the stored settings afresh, so checks see what Save wrote and not what the widgets
    // show.
    static sharing::ShareSettings Saved()
    {
        QSettings settings = sharing::UserSettings();
        return sharing::ReadShareSettings(settings);
    }
};

TEST_F(SharingPanelTest, OffUntilTickedAndNeverOnWithoutACallsign)
{
    EXPECT_FALSE(Field<QCheckBox>("SharingEnabled").isChecked());
    EXPECT_EQ(Field<QLineEdit>("SharingServer").text(), QString::fromLatin1(sharing::DefaultServer));
    EXPECT_TRUE(Field<QLabel>("SharingCounts").text().startsWith(QStringLiteral("Sharing is off.")));
    EXPECT_EQ(window->Archive().Sender(), nullptr);

    Field<QCheckBox>("SharingEnabled").setChecked(true);
    // With the id filled in, the missing callsign is the problem left for Save to report.
    Field<QSpinBox>("SharingNoradId").setValue(99999);
    EXPECT_FALSE(Panel().Save());
    EXPECT_TRUE(Field<QLabel>("SharingProblem").isVisible());
    EXPECT_EQ(Field<QLabel>("SharingProblem").text(), QStringLiteral("Sharing needs your callsign."));
    // A refused Save must not store the tick either, or sharing would be on at the next reading of
    // the settings.
    EXPECT_FALSE(Saved().Enabled);
    EXPECT_EQ(window->Archive().Sender(), nullptr);

    Field<QLineEdit>("SharingCallsign").setText(QStringLiteral("DL1ABC"));
    Field<QLineEdit>("SharingServer").setText(QStringLiteral("ftp://example.org/"));
    EXPECT_FALSE(Panel().Save());
    EXPECT_TRUE(Field<QLabel>("SharingProblem").text().startsWith(QStringLiteral("The server must be")));
    EXPECT_FALSE(Saved().Enabled);
}

TEST_F(SharingPanelTest, SavedSettingsShareAtOnceAndThePanelCounts)
{
    TakingServer server;
    ASSERT_NE(server.Port(), 0);
    // Before it is on: nothing goes anywhere.
    Hear("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", kPass);

    Field<QCheckBox>("SharingEnabled").setChecked(true);
    // Typed in lower case on purpose: it is expected back as DL1ABC, both in the settings and in
    // the post.
    Field<QLineEdit>("SharingCallsign").setText(QStringLiteral("dl1abc"));
    Field<QDoubleSpinBox>("SharingLatitude").setValue(52.52);
    Field<QDoubleSpinBox>("SharingLongitude").setValue(-13.4);
    Field<QSpinBox>("SharingNoradId").setValue(99999);
    Field<QLineEdit>("SharingServer").setText(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(server.Port()));
    Field<QCheckBox>("SharingPartial").setChecked(true);
    ASSERT_TRUE(Panel().Save());
    const sharing::ShareSettings saved = Saved();
    EXPECT_TRUE(saved.Enabled);
    EXPECT_EQ(saved.Callsign, QStringLiteral("DL1ABC"));
    EXPECT_DOUBLE_EQ(saved.Latitude, 52.52);
    EXPECT_DOUBLE_EQ(saved.Longitude, -13.4);
    EXPECT_EQ(saved.NoradId, 99999);
    EXPECT_TRUE(saved.Partial);
    ASSERT_NE(window->Archive().Sender(), nullptr);

    // A whole frame and a partial one, heard now: both reach the server.
    Hear("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3", kPass + 60000);
    // The times lie a minute apart, so the frames are distinct receptions.
    Hear("QIRE 89 CF ?? 91 48 2D 2E A0 50 B4 E4", kPass + 120000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Bodies.size() == 2; }, 10000));
    EXPECT_TRUE(server.Bodies[0].contains("source=DL1ABC&"));
    EXPECT_TRUE(server.Bodies[0].contains("&frame=" + QByteArray("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3").toHex().toUpper()));
    EXPECT_TRUE(server.Bodies[1].contains("&frame=" + QByteArray("QIRE 89 CF ?? 91 48 2D 2E A0 50 B4 E4").toHex().toUpper()));
    // The sign turns into a hemisphere letter and two decimals are kept: -13.4 goes out as 13.40W.
    EXPECT_TRUE(server.Bodies[0].contains("&longitude=13.40W&latitude=52.52N&"));
    // The server has a body before the sender has read the 201 for it, so the label may lag behind
    // Bodies and is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Field<QLabel>("SharingCounts").text() == QStringLiteral("Sharing is on. 0 queued, 2 sent, 0 failed."); },
        5000))
        << Field<QLabel>("SharingCounts").text().toStdString();
    EXPECT_EQ(server.Bodies.size(), 2u);  // the frame heard while off was not queued

    // Turned off again: the sender goes.
    Field<QCheckBox>("SharingEnabled").setChecked(false);
    // Saving with the box unticked removes the sender, so a pointer from Sender() must not be kept
    // across a Save.
    ASSERT_TRUE(Panel().Save());
    EXPECT_EQ(window->Archive().Sender(), nullptr);
    EXPECT_TRUE(Field<QLabel>("SharingCounts").text().startsWith(QStringLiteral("Sharing is off.")));
}

}  // namespace
}  // namespace qire::test
