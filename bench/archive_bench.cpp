// The archive's figures: keeping 100,000 frames (time, and the memory it
// took, which must stay flat), the file's size per frame, and the History
// chart of one channel over those frames (reading, plotting and drawing).
#include "qire/archive/archive.h"
#include "qire/window/history_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QPixmap>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kFrames = 100000;
constexpr qire::UtcMs kStart = 1796120553000;  // 2026-12-01T10:22:33Z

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

// Frame k: six passes a day of ten frames 30 s apart, fields that differ.
qire::archive::ArchivedFrame Frame(int k)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    qire::archive::ArchivedFrame f;
    f.Utc = kStart + (k / 10) * (4 * 3600 * 1000LL) + (k % 10) * 30000LL;
    f.Source = "pass-" + std::to_string(k / 10) + ".ogg";
    f.Station = "DL1ABC";
    f.PitchHz = 700 + k % 100;
    f.Wpm = 22;
    f.SnrDb = -3 + k % 7;
    f.Text = "QIRE";
    const std::uint64_t mixed = std::uint64_t(k + 1) * 0x9E3779B97F4A7C15ull;
    for (std::size_t c = 0; c < qire::archive::FieldCount; ++c) {
        f.Fields[c] = static_cast<std::uint8_t>((mixed >> (c * 5)) & 0xFF);
        f.Text += ' ';
        f.Text += kHex[f.Fields[c] >> 4];
        f.Text += kHex[f.Fields[c] & 15];
    }
    return f;
}

void Fill(const std::string& path)
{
    qire::archive::OpenError error{};
    auto archive = qire::archive::Archive::Open(path, error);
    for (int k = 0; k < kFrames; ++k)
        archive->Add(Frame(k));
    archive->Commit();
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
        Fill(path);
        state.PauseTiming();
        grew = std::max(grew, RssKb() - before);
        bytesPerFrame = double(std::filesystem::file_size(path)) / kFrames;
        state.ResumeTiming();
    }
    state.counters["rss_growth_kB"] = double(grew);
    state.counters["bytes_per_frame"] = bytesPerFrame;
}
BENCHMARK(BM_Archive100kFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// View > History on 100,000 frames: reading them, plotting the battery
// voltage and drawing the chart once.
void BM_History100kFrames(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    Fill(path);
    qire::archive::OpenError error{};
    auto archive = qire::archive::Archive::Open(path, error);
    qire::ChannelTable channels{};
    qire::InitChannelTable(channels);
    qire::HistoryView view(channels);
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.Show(archive.get());
        const QPixmap drawn = view.Chart().grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_History100kFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// A zoom to one day of the 100,000 frames, drawn.
void BM_HistoryZoomToADay(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    Fill(path);
    qire::archive::OpenError error{};
    auto archive = qire::archive::Archive::Open(path, error);
    qire::ChannelTable channels{};
    qire::InitChannelTable(channels);
    qire::HistoryView view(channels);
    view.resize(1000, 600);
    view.show();
    view.Show(archive.get());
    int day = 0;
    for (auto _ : state) {
        const qire::UtcMs from = kStart + (day++ % 30) * 86400000LL;
        view.ZoomTo(from, from + 86400000LL);
        const QPixmap drawn = view.Chart().grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_HistoryZoomToADay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
