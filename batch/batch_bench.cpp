// The batch mode over a schedule of a million beams, beside a floor in the same run: a bare loop
// that reads the same file, converts its seven values with from_chars and writes each row back
// with one number. x_floor is the median ratio of a pass's time to the floor's, a floor's pass
// after each; peak_rss_MB is the peak resident memory of the program itself running the
// schedule. The program is set against the floor's loop run as a program of its own.

#include "batch.h"
#include "scratch_directory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1'000'000;
constexpr std::size_t kChunk = std::size_t{64} << 10;
constexpr const char* kSchedule = "schedule.csv";

// A schedule as an office exports it: a mark and a level, the seven values from the sizes and
// grades in use, now and then a remark that needs quotes.
std::string scheduleText() {
    std::mt19937 engine(20240611);
    const auto pick = [&engine](const auto& options) {
        return options[engine() % std::size(options)];
    };
    const int widths[] = {200, 250, 300, 350, 400, 450, 500, 600};
    const int covers[] = {40, 50, 60, 65, 75};
    const int topBars[] = {0, 157, 226, 402, 603, 804, 1206, 1608};
    const int depths[] = {300, 350, 400, 450, 500, 550, 600, 700, 800, 900};
    const int bottomBars[] = {402, 603, 804, 1206, 1608, 2413, 3217, 4021, 4926, 6434};
    const int grades[] = {240, 400, 420, 500};
    const char* concretes[] = {"20", "25", "27.5", "30", "32", "35", "40", "45", "50"};
    const char* remarks[] = {"",
                             "",
                             "",
                             "",
                             "typical",
                             "\"edge beam, level change\"",
                             "\"see detail \"\"A\"\"\"",
                             "cantilever"};
    std::string text = "mark,level,b (mm),d' (mm),A's (mm2),d (mm),As (mm2),fy (MPa),fc (MPa),"
                       "remark\r\n";
    text.reserve(std::size_t{kRows} * 56);
    for (int row = 0; row < kRows; ++row) {
        text += 'B';
        text += std::to_string(row + 1);
        text += ",L";
        text += std::to_string(1 + engine() % 40);
        for (const int value : {pick(widths), pick(covers), pick(topBars), pick(depths),
                                pick(bottomBars), pick(grades)}) {
            text += ',';
            text += std::to_string(value);
        }
        text += ',';
        text += pick(concretes);
        text += ",";
        text += pick(remarks);
        text += "\r\n";
    }
    return text;
}

// The floor run as a program of its own reads the schedule that its parent made.
std::string& schedulePathOverride() {
    static std::string path;
    return path;
}

const std::string& schedulePath() {
    if (!schedulePathOverride().empty()) {
        return schedulePathOverride();
    }
    static const ScratchDirectory directory;
    static const std::string path = [] {
        const std::string full = (directory.path() / kSchedule).string();
        // Made in a child, so that the 50 MB of text never count in this process's peak
        // memory, which the program's children start from.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(writeBytes(full, scheduleText()) ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fputs("cannot write the schedule\n", stderr);
            std::abort();
        }
        return full;
    }();
    return path;
}

struct Descriptor {
    explicit Descriptor(int value) : value(value) {}
    ~Descriptor() {
        if (value >= 0) {
            ::close(value);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int value;
};

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written <= 0) {
            std::abort();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Reads the schedule in chunks and hands each on.
template <class Consume>
void readSchedule(Consume&& consume) {
    const Descriptor input(::open(schedulePath().c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t count = ::read(input.value, buffer.data(), buffer.size());
        if (count <= 0) {
            break;
        }
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
}

// The floor: lines split at LF, fields at commas (the schedule's quoted remarks stand after
// the values), the seven values converted, each line written back with one number.
void floorPass(int output) {
    std::string carry;
    std::string out;
    out.reserve(kChunk + 4096);
    bool header = true;
    readSchedule([&](std::string_view chunk) {
        carry.append(chunk);
        std::string_view rest(carry);
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos;
             end = rest.find('\n')) {
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end + 1);
            if (header) {
                header = false;
                continue;
            }
            double values[7] = {};
            std::size_t at = 0;
            for (int field = 0; field < 9; ++field) {
                const std::size_t comma = line.find(',', at);
                if (field >= 2) {
                    std::from_chars(line.data() + at, line.data() + comma, values[field - 2]);
                }
                at = comma + 1;
            }
            out.append(line.substr(0, line.size() - 1));
            out += ',';
            char digits[32];
            out.append(digits,
                       std::to_chars(digits, digits + sizeof digits, values[0] * values[6]).ptr);
            out += "\r\n";
            if (out.size() >= kChunk) {
                writeAll(output, out);
                out.clear();
            }
        }
        carry.erase(0, carry.size() - rest.size());
    });
    writeAll(output, out);
}

template <class Pass>
double secondsOf(Pass&& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Each pass of a benchmark is followed by a pass of its floor, so that a change in the load of
// the machine falls on both; x_floor is the median of the pairs' ratios.
template <class Pass, class Floor>
void timedAgainstFloor(benchmark::State& state, Pass&& pass, Floor&& floor) {
    // The schedule is made before the first pass, so that no pass's time holds its making.
    (void)schedulePath();
    std::vector<double> ratios;
    for (auto _ : state) {
        const double seconds = secondsOf(pass);
        state.SetIterationTime(seconds);
        state.PauseTiming();
        ratios.push_back(seconds / secondsOf(floor));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["x_floor"] = median(ratios);
}

template <class Pass>
void timedAlone(benchmark::State& state, Pass&& pass) {
    (void)schedulePath();
    for (auto _ : state) {
        state.SetIterationTime(secondsOf(pass));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void floorToNull() {
    const Descriptor output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    floorPass(output.value);
}

// A pass over the schedule takes a good part of a second: timed by the pass, a few of them.
void overTheSchedule(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
}

void withAndWithoutWorking(benchmark::internal::Benchmark* benchmark) {
    overTheSchedule(benchmark);
    benchmark->ArgName("working")->Arg(0)->Arg(1);
}

void BM_Floor(benchmark::State& state) {
    timedAlone(state, floorToNull);
}
BENCHMARK(BM_Floor)->Apply(overTheSchedule);

// The schedule reader alone, with a sink that only counts: what reading the CSV costs.
void BM_ReaderAlone(benchmark::State& state) {
    std::size_t fields = 0;
    std::size_t records = 0;
    timedAgainstFloor(
        state,
        [&] {
            fields = 0;
            records = 0;
            ScheduleReader reader([&](const ScheduleRecord& record) {
                fields += record.fieldCount();
                ++records;
            });
            readSchedule([&reader](std::string_view chunk) { reader.feed(chunk); });
            reader.finish();
        },
        floorToNull);
    if (records != kRows + 1 || fields != records * 10) {
        state.SkipWithError("the reader did not read the schedule as written");
    }
}
BENCHMARK(BM_ReaderAlone)->Apply(overTheSchedule);

// The run as the program makes it, on as many workers as asked (none: all on the reading thread).
void BM_BatchMode(benchmark::State& state) {
    const Descriptor output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    BatchOptions options;
    options.working = state.range(0) != 0;
    BatchThreads threads = BatchThreads::forThisMachine();
    threads.workers = static_cast<unsigned>(state.range(1));
    BatchOutcome outcome;
    timedAgainstFloor(
        state,
        [&] {
            ScheduleRun run(
                kSchedule, options,
                [&output](std::string_view bytes) {
                    writeAll(output.value, bytes);
                    return std::optional<std::string>();
                },
                threads);
            readSchedule([&run](std::string_view chunk) { run.feed(chunk); });
            outcome = run.finish();
        },
        floorToNull);
    // Sections of every kind: some carry cautions, which the run writes as well.
    if (outcome.rowsWithoutResult != 0 || outcome.rows != kRows) {
        state.SkipWithError("the schedule did not give a result for every row");
    }
}
BENCHMARK(BM_BatchMode)
    ->Apply(overTheSchedule)
    ->ArgNames({"working", "workers"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 4}});

constexpr const char* kFloorProgram = "--floor";

struct Finished {
    int status = -1;
    long peakKilobytes = 0;
};

// A program run as a user runs it, in a process of its own, its output thrown away.
Finished run(const std::vector<std::string>& arguments) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // fork, not posix_spawn: a child that shares this process's memory until it starts the
    // program would inherit its peak, which the program's own peak is then measured with.
    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open("/dev/null", O_WRONLY);
        ::dup2(output, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Finished finished;
    rusage usage{};
    ::wait4(child, &finished.status, 0, &usage);
    finished.peakKilobytes = usage.ru_maxrss;
    return finished;
}

std::string& thisProgram() {
    static std::string path;
    return path;
}

// The program in a process of its own, so that its peak resident memory is its own and not the
// benchmark's; its floor is the floor's loop as a process of its own too, so that both pay for
// starting.
void BM_Program(benchmark::State& state) {
    std::vector<std::string> arguments = {RCBEAM_BINARY, "--batch", schedulePath()};
    if (state.range(0) != 0) {
        arguments.emplace_back("--working");
    }
    Finished finished;
    long peakKilobytes = 0;
    timedAgainstFloor(
        state,
        [&] {
            finished = run(arguments);
            peakKilobytes = std::max(peakKilobytes, finished.peakKilobytes);
        },
        [] {
            (void)run({thisProgram(), kFloorProgram, schedulePath()});
        });
    // Status 1 for the cautions of some sections; the count without a result is on standard
    // error, and none may be.
    if (!WIFEXITED(finished.status) || WEXITSTATUS(finished.status) == kNothingProcessed) {
        state.SkipWithError("the program did not give a result for every row");
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKilobytes) / 1024.0;
}
BENCHMARK(BM_Program)->Apply(withAndWithoutWorking);

} // namespace

int main(int argc, char* argv[]) {
    // Named in full: the scratch directory of the schedule becomes the working directory.
    thisProgram() = std::filesystem::canonical("/proc/self/exe").string();
    if (argc == 3 && std::string_view(argv[1]) == kFloorProgram) {
        schedulePathOverride() = argv[2];
        floorPass(STDOUT_FILENO);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
