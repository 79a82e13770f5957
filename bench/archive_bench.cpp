// The archive's figures: keeping 100,000 frames (time, and the memory it
// took, which must stay flat), the file's size per frame, and the History
// chart of one channel over those frames (reading, plotting and drawing;
// then zooming).
#include "generated_archive.h"
#include "qire/archive/archive.h"
#include "qire/window/history_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QPixmap>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kFrames = 100000;
constexpr qire::UtcMs kDayMs = 86400000LL;

// Resident memory in kB.
long RssKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void BM_Archive100kFrames(benchmark::State& state)
{
    long grew = 0;
    double bytesPerFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        const long before = RssKb();
        state.ResumeTiming();
        qire::bench::FillArchive(path, kFrames);
        state.PauseTiming();
        grew = std::max(grew, RssKb() - before);
        bytesPerFrame = double(std::filesystem::file_size(path)) / kFrames;
        state.ResumeTiming();
    }
    state.counters["rss_growth_kB"] = double(grew);
    state.counters["bytes_per_frame"] = bytesPerFrame;
}
BENCHMARK(BM_Archive100kFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The archive of 100,000 frames and View > History over it, at the size
// the window opens it: what both History figures start from.
class HistoryOfAnArchive {
public:
    HistoryOfAnArchive()
    {
        qire::bench::FillArchive(path_, kFrames);
        qire::archive::OpenError error{};
        archive_ = qire::archive::Archive::Open(path_, error);
        qire::InitChannelTable(channels_);
        view_ = std::make_unique<qire::HistoryView>(channels_);
        view_->resize(1000, 600);
        view_->show();
        QCoreApplication::processEvents();
    }

    qire::HistoryView& View() { return *view_; }
    qire::archive::Archive* Archive() { return archive_.get(); }

    // The chart drawn, as the screen would get it.
    void Draw()
    {
        const QPixmap drawn = view_->Chart().grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }

private:
    QTemporaryDir dir_;
    std::string path_ = dir_.filePath(QStringLiteral("archive.sqlite")).toStdString();
    std::unique_ptr<qire::archive::Archive> archive_;
    qire::ChannelTable channels_{};
    std::unique_ptr<qire::HistoryView> view_;
};

// View > History on 100,000 frames: reading them, plotting the battery
// voltage and drawing the chart once.
void BM_History100kFrames(benchmark::State& state)
{
    HistoryOfAnArchive history;
    for (auto _ : state) {
        history.View().Show(history.Archive());
        history.Draw();
    }
}
BENCHMARK(BM_History100kFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

// A zoom to one day of the 100,000 frames, drawn.
void BM_HistoryZoomToADay(benchmark::State& state)
{
    HistoryOfAnArchive history;
    history.View().Show(history.Archive());
    int day = 0;
    for (auto _ : state) {
        const qire::UtcMs from = qire::bench::ArchiveStart + (day++ % 30) * kDayMs;
        history.View().ZoomTo(from, from + kDayMs);
        history.Draw();
    }
}
BENCHMARK(BM_HistoryZoomToADay)->Unit(benchmark::kMillisecond)->Iterations(10);

// Back from a day to the whole archive, drawn: the zoom that hands the
// chart the most points.
void BM_HistoryZoomOutToAll(benchmark::State& state)
{
    HistoryOfAnArchive history;
    history.View().Show(history.Archive());
    for (auto _ : state) {
        state.PauseTiming();
        history.View().ZoomTo(qire::bench::ArchiveStart, qire::bench::ArchiveStart + kDayMs);
        state.ResumeTiming();
        history.View().ZoomToAll();
        history.Draw();
    }
}
BENCHMARK(BM_HistoryZoomOutToAll)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
