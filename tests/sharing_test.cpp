// Sharing with a real server: a SiDS server of the test's own on 127.0.0.1
// (a QTcpServer) that checks every field of every POST and answers 201, or
// 500, or hangs, or is not there at all (the connection refused). The
// sender must try again, never send a frame twice, lose nothing across a
// restart and send nothing while sharing is off.
#include "qire/sharing/sids_form.h"
#include "qire/sharing/sids_sender.h"

#include "qire/test/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <ostream>
#include <memory>

namespace qire::sharing {
namespace {

// Heard, kFaults' tests and the timestamp checks all build on this instant, so the literal time
// compared in EveryFieldReachesTheServer has to change with it.
constexpr UtcMs kPass = 1796120553512;  // 2026-12-01T10:22:33.512Z

// Created is the one answer that Accepted counts. The others leave the frame untaken: ServerError
// and Hang are worth another try, BadRequest is final.
enum class Answer { Created, ServerError, BadRequest, Hang };

// One POST as the server read it.
struct Post {
    // Method and path joined by a space, so one comparison checks both, as in "POST
    // /api/telemetry/".
    QByteArray Path;
    QByteArray ContentType;
    std::map<QString, QString> Fields;
    // Kept with the post because Answers is popped as it is used, and Accepted needs to know
    // afterwards which posts were taken.
    Answer AnsweredWith;
};

// The server lives on the test's own thread, so it accepts and answers while the event loop turns,
// in RunUntil. A test that blocks without the loop gets no answers.
class SidsServer : public QObject {
public:
    SidsServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, &SidsServer::Accept);
    }

    // Port 0 lets the system pick a free one, which Port() then tells. A test that closes the
    // server passes the old port back in, since the sender's settings name it.
    bool Listen(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
    void Close() { server_.close(); }
    quint16 Port() const { return server_.serverPort(); }

    // The answers to give, in turn; Created once they run out.
    std::deque<Answer> Answers;
    // A post is stored before its answer goes out, so one that is left hanging counts here too. A
    // refused connection leaves no trace.
    std::vector<Post> Posts;

    // The frames (hex) that were answered 2xx, as often as they were.
    std::vector<QString> Accepted() const
    {
        std::vector<QString> frames;
        for (const Post& p : Posts) {
            // Duplicates are kept on purpose: a frame taken twice has to show up twice for the
            // tests to notice.
            if (p.AnsweredWith == Answer::Created)
                frames.push_back(p.Fields.at(QStringLiteral("frame")));
        }
        return frames;
    }

private:
    void Accept()
    {
        // One newConnection signal may stand for several waiting sockets, so the queue is emptied
        // until it yields null.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            // The socket frees itself once it has disconnected, not from inside its own readyRead
            // handler.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // TCP may deliver a request in pieces, so each call adds to the socket's buffer and returns
    // until the header and the announced body are there. Just then is one answer taken from
    // Answers, so answers count complete requests, not connections or reads.
    void Read(QTcpSocket* socket)
    {
        QByteArray& data = pending_[socket];
        data += socket->readAll();
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = data.left(headerEnd);
        qsizetype length = 0;
        QByteArray contentType;
        for (const QByteArray& line : head.split('\n')) {
            // Splitting at the newline leaves a carriage return on each line; trimming takes it
            // off. Header names are compared in lower case because HTTP does not care about their
            // case, and 15 and 13 below are the lengths of the two names with their colons.
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
            if (l.toLower().startsWith("content-type:"))
                contentType = l.mid(13).trimmed();
        }
        // The 4 is the blank line's own "\r\n\r\n". Without a Content-Length the length stays 0
        // and the request counts as complete at the blank line.
        if (data.size() < headerEnd + 4 + length)
            return;
        Post post;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        post.Path = requestLine.value(0) + ' ' + requestLine.value(1);
        post.ContentType = contentType;
        const QByteArray body = data.mid(headerEnd + 4, length);
        // The body is parsed as a query string and its percent signs are decoded below, so Fields
        // holds plain values. If a key came twice, the later value would win.
        const QUrlQuery form(QString::fromLatin1(body));
        for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded))
            post.Fields[key] = value;
        // This ends the life of `data`, a reference into the map. Head and body were copied out
        // before, and nothing below may touch `data`.
        pending_.erase(socket);
        post.AnsweredWith = Answers.empty() ? Answer::Created : Answers.front();
        if (!Answers.empty())
            Answers.pop_front();
        Posts.push_back(post);
        switch (post.AnsweredWith) {
        case Answer::Created:
            socket->write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Answer::ServerError:
            socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Answer::BadRequest:
            // The length has to match the text: "bad noradID" and its newline are 12 bytes.
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 12\r\nConnection: close\r\n\r\nbad noradID\n");
            break;
        case Answer::Hang:
            return;  // no answer, the connection left open
        }
        socket->flush();
        // Qt closes the connection after the written bytes have gone out, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// Each k gives another time and another last byte: Heard(0) ends in 10 at kPass, Heard(3) in 13
// three minutes later. The tests tell frames apart by their text, so it must differ; 16 is added
// so that the byte has two hex digits without padding.
archive::ArchivedFrame Heard(int k)
{
    archive::ArchivedFrame f;
    f.Utc = kPass + k * 60000;
    f.Source = "pass.ogg";
    f.State = FrameState::Decoded;
    f.Text = "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 " + QByteArray::number(k + 16, 16).toUpper().toStdString();
    return f;
}

// The form's frame field carries the characters of the text in hex, not the bytes the text spells:
// "QIRE" becomes 51495245.
QString Hex(const std::string& text)
{
    return QString::fromLatin1(QByteArray::fromStdString(text).toHex().toUpper());
}

// Each test builds its own SidsSender on *archive_, after changing settings_ or the server's
// answers as it needs. The sender is a local, so it is gone before the archive it works on is
// closed.
class SharingTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(server_.Listen());
        settings_.Enabled = true;
        settings_.Callsign = QStringLiteral("DL1ABC");
        settings_.Latitude = 52.52;
        settings_.Longitude = -13.4;
        settings_.NoradId = 99999;
        // The server must be listening by now, or Port() would give 0 here.
        settings_.Server = QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(server_.Port()));
        // Short times keep the tests quick: a hung request is given up after 400 ms, and the waits
        // between tries run from 50 to 200 ms.
        timing_.Timeout = std::chrono::milliseconds(400);
        timing_.FirstRetry = std::chrono::milliseconds(50);
        timing_.LongestRetry = std::chrono::milliseconds(200);
        timing_.Poll = std::chrono::milliseconds(20);
        archive_ = OpenArchive();
    }

    // The file name is the same on each call, so opening again after a reset finds what the
    // earlier archive stored. A failure is recorded and null is returned, as ASSERT_TRUE cannot be
    // used in a function that returns a value.
    std::unique_ptr<archive::Archive> OpenArchive()
    {
        archive::OpenError error{};
        auto archive = archive::Archive::Open((dir_ / "archive.sqlite").string(), error);
        EXPECT_TRUE(archive);
        return archive;
    }

    // Archives frames 0..n-1 and offers each to `sender`.
    std::vector<std::int64_t> Hear(SidsSender& sender, int n)
    {
        std::vector<std::int64_t> ids;
        for (int k = 0; k < n; ++k) {
            std::int64_t id = 0;
            // The id that Add gives is what ties the offer to the archived frame, so archiving
            // comes first.
            EXPECT_EQ(archive_->Add(Heard(k), &id), archive::Added::New);
            sender.Offer(id, Heard(k));
            ids.push_back(id);
        }
        return ids;
    }

    // Runs the event loop until `done` or `ms` pass.
    template <typename Done>
    bool RunUntil(Done done, int ms = 5000)
    {
        // Sender and server take turns in this loop. A `done` that stays false makes it a plain
        // wait of `ms`, which the tests use to show that nothing happens; the result is asked once
        // more at the end, so success in the last round counts.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    SidsServer server_;
    ShareSettings settings_;
    SenderTiming timing_;
    std::unique_ptr<archive::Archive> archive_;
};

TEST_F(SharingTest, EveryFieldReachesTheServer)
{
    SidsSender sender(*archive_, settings_, "1.6", timing_);
    sender.Start();
    Hear(sender, 2);
    ASSERT_TRUE(RunUntil([&] { return sender.Counts().Sent == 2; }));
    ASSERT_EQ(server_.Posts.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const Post& p = server_.Posts[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.Path, "POST /api/telemetry/");
        EXPECT_EQ(p.ContentType, "application/x-www-form-urlencoded");
        // The whole map is compared, so a missing field fails as much as a wrong one, and so does
        // an extra one. The signs of the coordinates turn into letters: longitude -13.4 is 13.40W,
        // latitude 52.52 is 52.52N.
        const std::map<QString, QString> expected = {
            {"noradID", "99999"},
            {"source", "DL1ABC"},
            {"timestamp", QString::fromStdString(UtcText(kPass + k * 60000))},
            {"frame", Hex(Heard(k).Text)},
            {"locator", "longLat"},
            {"longitude", "13.40W"},
            {"latitude", "52.52N"},
            {"version", "1.6"},
        };
        EXPECT_EQ(p.Fields, expected);
    }
    // Checked against a literal as well, since the expected value above comes from UtcText and an
    // error there would show on both sides.
    EXPECT_EQ(server_.Posts[0].Fields.at("timestamp"), "2026-12-01T10:22:33.512Z");
    EXPECT_EQ(sender.Counts().Queued, 0);
}

struct FaultCase {
    const char* name;
    std::vector<Answer> answers;  // before the server takes every frame
    bool refusedFirst;            // nobody listens at first
    int failed;                   // frames given up for good

    // GoogleTest finds this by argument lookup and prints the case's name in place of its raw
    // bytes.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class SharingFaults : public SharingTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(SharingFaults, RetriedUntilTakenAndNeverTwice)
{
    const FaultCase& c = GetParam();
    server_.Answers.assign(c.answers.begin(), c.answers.end());
    // Read before Close, because a server that is not listening reports port 0.
    const quint16 port = server_.Port();
    if (c.refusedFirst)
        server_.Close();
    SidsSender sender(*archive_, settings_, "1.6", timing_);
    sender.Start();
    Hear(sender, 3);
    if (c.refusedFirst) {
        // Tries that find nobody, each put off by longer.
        RunUntil([] { return false; }, 300);
        EXPECT_EQ(sender.Counts().Queued, 3);
        EXPECT_FALSE(sender.LastProblem().isEmpty());
        // It has to be the same port, as the sender's URL was fixed in SetUp. The three frames
        // must still be queued for this to succeed.
        ASSERT_TRUE(server_.Listen(port));
    }
    // An empty queue is not enough: Busy must be false too, so that no request is still under way
    // when the posts are counted.
    ASSERT_TRUE(RunUntil([&] { return sender.Counts().Queued == 0 && !sender.Busy(); }, 8000))
        << sender.LastProblem().toStdString();
    const archive::ShareCounts counts = sender.Counts();
    EXPECT_EQ(counts.Failed, c.failed);
    EXPECT_EQ(counts.Sent, 3 - c.failed);
    // Each frame taken exactly once.
    std::vector<QString> accepted = server_.Accepted();
    std::sort(accepted.begin(), accepted.end());
    // After sorting, equal frames stand side by side, so finding no such pair means that none was
    // taken twice.
    EXPECT_EQ(std::adjacent_find(accepted.begin(), accepted.end()), accepted.end());
    EXPECT_EQ(accepted.size(), static_cast<std::size_t>(3 - c.failed));
    // Each post was either taken or used up one scripted answer. Three server errors make 3 + 3 =
    // 6 posts; the bad request makes 2 + 1 = 3, which shows that the refused frame was not tried
    // again.
    EXPECT_EQ(server_.Posts.size(), accepted.size() + c.answers.size());
}

// Server errors, a timeout and a refused connection leave a frame queued; a 400 gives it up at the
// first answer, hence the one failed frame in the last case.
const FaultCase kFaults[] = {
    {"ServerErrorsRetried", {Answer::ServerError, Answer::ServerError, Answer::ServerError}, false, 0},
    {"HangTimedOutAndRetried", {Answer::Hang}, false, 0},
    {"RefusedConnectionRetried", {}, true, 0},
    {"BadRequestGivenUpOnce", {Answer::BadRequest}, false, 1},
};

// GoogleTest allows just letters, digits and underscores in these names, so the names in kFaults
// have no blanks.
INSTANTIATE_TEST_SUITE_P(Faults, SharingFaults, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait doubles from FirstRetry, 50, 100, 200 ms, and stops at LongestRetry. Doubling 30 times
// would give 50 * 2^30 ms, more than 32 bits hold, so the last check also shows that a large count
// stays at the limit.
TEST_F(SharingTest, RetryWaitsGrowToTheLongest)
{
    SidsSender sender(*archive_, settings_, "1.6", timing_);
    EXPECT_EQ(sender.RetryDelay(0), std::chrono::milliseconds(50));
    EXPECT_EQ(sender.RetryDelay(1), std::chrono::milliseconds(100));
    EXPECT_EQ(sender.RetryDelay(2), std::chrono::milliseconds(200));
    EXPECT_EQ(sender.RetryDelay(30), std::chrono::milliseconds(200));
}

TEST_F(SharingTest, NothingLostOrSentTwiceAcrossARestart)
{
    // The first frame is taken and the second gets no answer. Once these two are used up the
    // server answers Created, so the restarted sender meets no further fault.
    server_.Answers = {Answer::Created, Answer::Hang};
    {
        SidsSender sender(*archive_, settings_, "1.6", timing_);
        sender.Start();
        Hear(sender, 4);
        // The program ends while the second frame waits for its answer.
        ASSERT_TRUE(RunUntil([&] { return server_.Posts.size() == 2; }));
    }
    archive_.reset();
    archive_ = OpenArchive();
    // The unanswered second frame still counts as queued, with the third and fourth behind it.
    EXPECT_EQ(archive_->CountShares().Sent, 1);
    EXPECT_EQ(archive_->CountShares().Queued, 3);
    SidsSender restarted(*archive_, settings_, "1.6", timing_);
    // Nothing is offered to this sender: it has to find the three frames in the archive's queue by
    // itself.
    restarted.Start();
    ASSERT_TRUE(RunUntil([&] { return restarted.Counts().Sent == 4; }));
    std::vector<QString> accepted = server_.Accepted();
    std::sort(accepted.begin(), accepted.end());
    std::vector<QString> all;
    for (int k = 0; k < 4; ++k)
        all.push_back(Hex(Heard(k).Text));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(accepted, all);  // each once: the one answered before the restart is not sent again
}

TEST_F(SharingTest, NothingSentWhileSharingIsOff)
{
    settings_.Enabled = false;
    SidsSender sender(*archive_, settings_, "1.6", timing_);
    sender.Start();
    EXPECT_FALSE(sender.Running());
    Hear(sender, 3);
    RunUntil([] { return false; }, 300);
    EXPECT_TRUE(server_.Posts.empty());
    const archive::ShareCounts counts = sender.Counts();
    // The offers were not even queued, so there is no backlog to go out once sharing is turned on.
    EXPECT_EQ(counts.Queued + counts.Sent + counts.Failed, 0);
}

TEST_F(SharingTest, PartialFramesReachTheServerOnlyWhenTicked)
{
    archive::ArchivedFrame partial = Heard(0);
    partial.State = FrameState::Partial;
    partial.Text = "QIRE 89 CF ?? 91 48 2D 2E A0 50 B4 E2";
    for (const bool ticked : {false, true}) {
        settings_.Partial = ticked;
        SidsSender sender(*archive_, settings_, "1.6", timing_);
        sender.Start();
        // The text is the same in both rounds, so the time an hour later is what makes Add report
        // a new frame.
        partial.Utc = kPass + (ticked ? 3600000 : 0);  // another frame each time
        std::int64_t id = 0;
        ASSERT_EQ(archive_->Add(partial, &id), archive::Added::New);
        EXPECT_EQ(sender.Offer(id, partial), ticked);
        // Unticked, this waits the full 300 ms for a post that must not come; ticked, it ends as
        // soon as the frame is sent.
        RunUntil([&] { return sender.Counts().Sent == 1; }, ticked ? 5000 : 300);
        sender.Stop();
    }
    ASSERT_EQ(server_.Posts.size(), 1u);
    EXPECT_EQ(server_.Posts[0].Fields.at(QStringLiteral("frame")), Hex(partial.Text));
    EXPECT_EQ(server_.Posts[0].Fields.at(QStringLiteral("timestamp")),
              QString::fromStdString(UtcText(kPass + 3600000)));
}

// qire-decode --share, run as the program is: the settings file says
// whether and where; a second run of the same recording sends nothing
// again, and with sharing off nothing is sent at all.
class DecodeShareTest : public SharingTest {
protected:
    // Runs qire-decode with the settings file in a folder of the test's own.
    QString Run(bool enabled)
    {
        const QString config = QString::fromStdString((dir_ / "config").string());
        QDir().mkpath(config + QStringLiteral("/qire"));
        QSettings file(config + QStringLiteral("/qire/qire.conf"), QSettings::IniFormat);
        ShareSettings share = settings_;
        share.Enabled = enabled;
        WriteShareSettings(file, share);
        // The program reads the file from another process, so it must be on disk before the start.
        file.sync();
        const QString recording = QString::fromStdString((dir_ / "station_2026-12-01T10-22-33.ogg").string());
        // The copy's name carries the start time from which the frames get theirs. QFile::copy
        // does not overwrite, so a later Run in the same test uses the copy already there.
        QFile::copy(QStringLiteral(QIRE_SAMPLES_DIR "/pass-2026-12-01.ogg"), recording);
        QProcess decode;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        decode.setProcessEnvironment(environment);
        // The archive path is the same for each Run of a test, which is how a later run can know
        // what an earlier one sent.
        decode.start(QStringLiteral(QIRE_DECODE),
                     {QStringLiteral("--share"), QStringLiteral("--archive"),
                      QString::fromStdString((dir_ / "decoded.sqlite").string()), recording});
        // The loop has to turn while the program runs, since the server it posts to lives in this
        // process; a blocking waitForFinished would leave its requests unanswered.
        EXPECT_TRUE(RunUntil([&] { return decode.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(decode.exitCode(), 0);
        const QString err = QString::fromUtf8(decode.readAllStandardError());
        // Drops what was printed before the sharing line. Both "sharing is off" and "shared" begin
        // with the s looked for.
        return err.mid(err.indexOf(QStringLiteral("qire-decode: s")));
    }
};

TEST_F(DecodeShareTest, SharesOnceAndNothingWhileOff)
{
    // The run with sharing off comes first, on the same archive, so the next run also shows that
    // it did not mark the frames as sent.
    EXPECT_TRUE(Run(false).startsWith(QStringLiteral("qire-decode: sharing is off")));
    EXPECT_TRUE(server_.Posts.empty());
    EXPECT_EQ(Run(true), QStringLiteral("qire-decode: shared 3 frames, 0 wait for a later try, 0 refused by the server\n"));
    ASSERT_EQ(server_.Posts.size(), 3u);
    EXPECT_EQ(server_.Posts[0].Fields.at(QStringLiteral("frame")), Hex("QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70"));
    // The name's start plus the frame's end, 49.4 s in (its milliseconds are the decoder's).
    const QString timestamp = server_.Posts[0].Fields.at(QStringLiteral("timestamp"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-12-01T10:23:22\\.\\d{3}Z$")).match(timestamp).hasMatch())
        << timestamp.toStdString();
    EXPECT_EQ(server_.Posts[0].Fields.at(QStringLiteral("source")), QStringLiteral("DL1ABC"));
    // Run again (a restart): the frames are sent already.
    EXPECT_EQ(Run(true), QStringLiteral("qire-decode: shared 0 frames, 0 wait for a later try, 0 refused by the server\n"));
    EXPECT_EQ(server_.Posts.size(), 3u);
}

// Utc is optional, and without it there is no timestamp to send. A garbled frame stays out even
// when partial ones are allowed.
TEST(SidsForm, OnlyWholeFramesWithATimeAreShared)
{
    archive::ArchivedFrame f = Heard(0);
    EXPECT_TRUE(Shareable(f));
    f.Utc.reset();
    EXPECT_FALSE(Shareable(f));
    f = Heard(0);
    f.State = FrameState::Garbled;
    EXPECT_FALSE(Shareable(f));
    EXPECT_FALSE(Shareable(f, true));
}

TEST(SidsForm, PartialFramesOnlyWhenTicked)
{
    archive::ArchivedFrame f = Heard(0);
    f.State = FrameState::Partial;
    EXPECT_FALSE(Shareable(f));
    EXPECT_TRUE(Shareable(f, true));
    f.Utc.reset();
    EXPECT_FALSE(Shareable(f, true));
}

// A bare & or = in the callsign would split the form into wrong fields, and a bare + may be read
// as a blank. The & at both ends of the expected text pins the whole value.
TEST(SidsForm, ReservedCharactersAreEncoded)
{
    ShareSettings settings;
    settings.Callsign = QStringLiteral("DL1ABC/P+1 &x=");
    settings.NoradId = 1;
    settings.Latitude = -33.9;
    settings.Longitude = 151.2;
    const QByteArray body = SidsBody(settings, Heard(0), "1.6");
    EXPECT_TRUE(body.contains("&source=DL1ABC%2FP%2B1%20%26x%3D&")) << body.toStdString();
    EXPECT_TRUE(body.contains("&longitude=151.20E&latitude=33.90S&")) << body.toStdString();
}

}  // namespace
}  // namespace qire::sharing

// The tests need a main of their own: Qt's event loop, sockets and processes want a
// QCoreApplication that exists before the first test and outlives the last.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
