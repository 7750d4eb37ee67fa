/*
 * Times parsing, formatting, reading and saving of the parameter text, so that the work in memory
 * can be set against the cost of the file system. The two text benchmarks touch no file; the other
 * three first enter a scratch directory, because bacaData and saveData work on default.txt in the
 * current one. Results pass through DoNotOptimize, which keeps the compiler from dropping the
 * measured calls.
 */
#include "parameter_file.h"
#include "parameter_text.h"
#include "scratch_directory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

SectionParameters beam() {
    SectionParameters record{};
    record.b = 300;
    record.dPrime = 50;
    record.AsPrime = 402;
    record.d = 450;
    record.As = 982;
    record.fy = 400;
    record.fc = 25;
    return record;
}

const std::string kAwkwardText = "0.3333333333333333,-0.1,5e-324,1.7976931348623157e+308,"
                                 "-2.2250738585072014e-308\r\n0.30000000000000004,1e-07\r\n";

// A size other than 0 stretches the file after the text with zero bytes; 0 leaves it as long as
// the text.
void writeFile(const std::string& text, std::uintmax_t size = 0) {
    if (!writeBytes("default.txt", text)) {
        throw std::runtime_error("cannot write default.txt");
    }
    if (size != 0) {
        std::filesystem::resize_file("default.txt", size);
    }
}

void BM_ParseText(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parametersFromText(kAwkwardText, false));
    }
}
BENCHMARK(BM_ParseText);

void BM_FormatText(benchmark::State& state) {
    // Parsed once before the loop, so that formatting alone is timed.
    const SectionParameters record =
        std::get<SectionParameters>(parametersFromText(kAwkwardText, false));
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameterFileText(record));
    }
}
BENCHMARK(BM_FormatText);

void BM_BacaData(benchmark::State& state) {
    const ScratchDirectory scratch;
    writeFile(kAwkwardText);
    SectionParameters record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bacaData(record));
    }
}
BENCHMARK(BM_BacaData);

// A 64 GiB sparse file: the refusal costs what one bounded read costs.
void BM_BacaDataHugeFile(benchmark::State& state) {
    const ScratchDirectory scratch;
    // 8192 digits without a comma: a bounded read ends inside the first value, whatever follows.
    writeFile(std::string(8192, '1'), std::uintmax_t{64} << 30);
    SectionParameters record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bacaData(record));
    }
}
BENCHMARK(BM_BacaDataHugeFile);

// Dominated by the sync to disk that makes the save survive a crash.
void BM_SaveData(benchmark::State& state) {
    const ScratchDirectory scratch;
    const SectionParameters record = beam();
    for (auto _ : state) {
        benchmark::DoNotOptimize(saveData(record));
    }
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
