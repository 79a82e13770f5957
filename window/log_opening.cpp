#include "qire/window/log_opening.h"

#include "qire/audio/audio_content.h"
#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/load.h"
#include "qire/loading/log_loading.h"
#include "qire/window/file_messages.h"
#include "qire/window/telemetry_owner.h"
#include "qire/window/work_progress.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cstdint>
#include <utility>

namespace qire {

// One log being read: what the reading thread fills and the window reads
// once the thread has ended; the counters and the stop flag are shared
// while it runs.
struct LogOpening::Job {
    QByteArray nativePath;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    qire::Load loaded{{}, FrameStore::Capacity};
    LogLoadResult result;
    QThread* thread = nullptr;
};

namespace {

// How often the bar follows the reading.
constexpr int ProgressIntervalMs = 100;

}  // namespace

LogOpening::LogOpening(QWidget* window, TelemetryOwner& owner, WorkProgress& progress)
    : QObject(window), window_(window), owner_(owner), progress_(progress)
{
    connect(&progress_, &WorkProgress::CancelRequested, this, &LogOpening::Cancel);
    // Another load on display while a log is read (the paste box changed):
    // the newer input wins, the read stops.
    connect(&owner_, &TelemetryOwner::LoadChanged, this, &LogOpening::Cancel);
    progressTimer_.setInterval(ProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &LogOpening::ShowProgress);
}

LogOpening::~LogOpening()
{
    if (job_ == nullptr)
        return;
    job_->stop = true;
    job_->thread->wait();
    delete job_->thread;
}

QString LogOpening::ChooseWithDialog(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    const QStringList filters = QString::fromLatin1(LogFilterText).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void LogOpening::OpenFromMenu()
{
    const QString chosen = chooser_(window_);
    if (chosen.isEmpty()) {
        owner_.CancelOpen();
        return;
    }
    Open(chosen);
}

void LogOpening::Open(const QString& path)
{
    Open(QFile::encodeName(path));
}

bool LogOpening::IsRecording(const QByteArray& nativePath)
{
    // Only a regular file is looked into: opening a fifo would wait for its writer.
    QFile file(QFile::decodeName(nativePath));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;  // the log's road says why it cannot be read
    // An empty file named as a recording is one (that holds no sound):
    // read as a log it would silently replace the load by nothing.
    if (file.size() == 0) {
        static const QStringList AudioSuffixes{QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ogg"),
                                               QStringLiteral("opus"), QStringLiteral("mp3")};
        return AudioSuffixes.contains(QFileInfo(file).suffix().toLower());
    }
    const QByteArray head = file.read(qint64(audio::ContentProbeSize));
    return audio::LooksLikeAudio(std::span(reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())));
}

void LogOpening::Open(const QByteArray& nativePath)
{
    if (IsRecording(nativePath)) {
        emit RecordingChosen(nativePath);
        return;
    }
    emit LogChosen();
    owner_.BeginLog(nativePath);
    if (job_ != nullptr) {
        // The newest choice wins: the read going on stops, and this one
        // starts when it has (one reader at a time, one report writer).
        job_->stop = true;
        next_ = nativePath;
        return;
    }
    Start(nativePath);
}

void LogOpening::Start(const QByteArray& nativePath)
{
    auto job = std::make_shared<Job>();
    job->nativePath = nativePath;
    ChunkHook hook = chunkHook_;
    job->thread = QThread::create([job, hook] {
        const ReadProgress goOn = [&job = *job, &hook](std::uint64_t done, std::uint64_t total) {
            job.done = done;
            job.total = total;
            if (hook)
                hook(job.stop);
            return !job.stop;
        };
        job->result = LoadLogFile(job->nativePath.toStdString(), job->loaded, goOn);
    });
    connect(job->thread, &QThread::finished, this, [this, job] { Finished(job); });
    job_ = job;
    window_->window()->setCursor(Qt::BusyCursor);
    progress_.Begin(tr("Reading %1").arg(QFileInfo(QFile::decodeName(nativePath)).fileName()));
    progressTimer_.start();
    job->thread->start();
}

void LogOpening::ShowProgress()
{
    if (job_ == nullptr)
        return;
    const std::uint64_t total = job_->total;
    progress_.SetFraction(total == 0 ? -1.0 : static_cast<double>(job_->done) / static_cast<double>(total));
}

void LogOpening::Cancel()
{
    if (job_ == nullptr)
        return;
    job_->stop = true;
    next_.clear();
}

void LogOpening::Finished(const std::shared_ptr<Job>& job)
{
    job->thread->deleteLater();
    job->thread = nullptr;
    job_.reset();
    if (!next_.isEmpty()) {
        // Replaced by a log opened since: that one is read now.
        const QByteArray next = std::exchange(next_, {});
        Start(next);
        return;
    }
    progressTimer_.stop();
    progress_.End();
    QWidget* window = window_->window();
    window->unsetCursor();
    if (job->stop)
        owner_.CancelLog(job->nativePath);
    else if (const FileResult loaded = owner_.EndLog(job->nativePath, job->result, std::move(job->loaded)); !loaded)
        QMessageBox::warning(window, window->windowTitle(), FileMessage(loaded));
    emit LoadingEnded();
}

}  // namespace qire
