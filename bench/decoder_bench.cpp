// The decoder core against the cost of merely finding the line ends of the
// same buffer.
#include "generated_log.h"
#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/line_splitter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Built on the first call and then shared, so the benchmarks all work on the same 4 MiB. Each
// calls it before its timed loop, which keeps the generation out of the figures.
const std::string& Log()
{
    static const std::string log = qire::bench::GeneratedLog(4u << 20);
    return log;
}

void BM_LineEndScan(benchmark::State& state)
{
    const std::string& log = Log();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* at = log.data();
        const char* end = at + log.size();
        // memchr returns null when no newline is left, which ends the loop. After a newline in the
        // last place the remaining length is 0, which gives null too.
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++lines;
            ++at;
        }
        // Keeps the compiler from dropping the count, and the scan with it, as unused.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_LineEndScan);

// Overwrites one record line after line and keeps only a count, where BM_DecodeIntoStore fills a
// telemetry state.
void BM_DecodeBeaconLines(benchmark::State& state)
{
    const std::string& log = Log();
    qire::FrameRecord record;
    for (auto _ : state) {
        std::size_t frames = 0;
        qire::ForEachLine(log, [&](std::string_view line) {
            frames += qire::DecodeLine(line, qire::LogSeparatorWord, record) == qire::LineKind::Decoded;
        });
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_DecodeBeaconLines);

void BM_DecodeIntoStore(benchmark::State& state)
{
    const std::string& log = Log();
    qire::TelemetryState telemetry;
    for (auto _ : state) {
        // Each iteration starts a new load in the same state, whose construction stays untimed.
        qire::BeginLoad(telemetry);
        qire::ForEachLine(log, [&](std::string_view line) {
            qire::DecodeBeaconLine(telemetry, line, qire::LogSeparatorWord);
        });
        benchmark::DoNotOptimize(telemetry.FrameCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_DecodeIntoStore);

}  // namespace

BENCHMARK_MAIN();
