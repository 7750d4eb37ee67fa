// The window's costs as a user meets them: one keystroke in a box, from the key event through
// the analysis, both labels and the durable save of default.txt, then the repaint; and the time
// until the window is on screen, next to an empty window of the same size, both inside a
// running program and from the start of a program.

#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

// A working directory holding the example section, for as long as the object lives.
class ExampleDirectory {
public:
    ExampleDirectory() {
        if (!writeBytes("default.txt", kExampleFile)) {
            throw std::runtime_error("cannot write default.txt");
        }
    }

private:
    ScratchDirectory scratch_;
};

// Shows the window and lets the event loop run until it has been exposed and painted.
void showAndPaint(QWidget& window) {
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QApplication::processEvents();
    }
    QApplication::processEvents();
}

void reportSpread(benchmark::State& state, std::vector<double>& samples,
                  const std::string& prefix = "") {
    std::sort(samples.begin(), samples.end());
    state.counters[prefix + "median_us"] = samples[samples.size() / 2];
    state.counters[prefix + "p99_us"] = samples[(samples.size() * 99) / 100];
    state.counters[prefix + "max_us"] = samples.back();
}

// Alternately types a digit after b = 300 and deletes it again: every keystroke is a full cycle
// with a result and a save. The handling alone ends when the key event returns; the cycle ends
// once the changed labels and box are painted.
void typeAndDelete(benchmark::State& state, QLineEdit* width) {
    std::vector<double> cycles;
    std::vector<double> handlings;
    bool appendDigit = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QTest::keyClick(width, appendDigit ? Qt::Key_1 : Qt::Key_Backspace);
        const Clock::time_point handled = Clock::now();
        QApplication::processEvents();
        const Clock::duration elapsed = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        cycles.push_back(microseconds(elapsed));
        handlings.push_back(microseconds(handled - start));
        appendDigit = !appendDigit;
    }
    reportSpread(state, cycles);
    reportSpread(state, handlings, "handling_");
}

void BM_Keystroke(benchmark::State& state) {
    const ExampleDirectory directory;
    formPersegi window;
    showAndPaint(window);
    typeAndDelete(state, window.findChild<QLineEdit*>(QStringLiteral("Text1")));
}
BENCHMARK(BM_Keystroke)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Creating and showing the window inside a running program: the part of start-up that is the
// window's own (widgets, drawing, reading default.txt and the saves of the load handling).
template <class Window>
void inProcessStartUp(benchmark::State& state) {
    const ExampleDirectory directory;
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<Window>();
        window->resize(427, 328);
        showAndPaint(*window);
        const Clock::duration elapsed = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        samples.push_back(microseconds(elapsed));
    }
    reportSpread(state, samples);
}

void BM_WindowEmpty(benchmark::State& state) {
    inProcessStartUp<QWidget>(state);
}
void BM_WindowFormPersegi(benchmark::State& state) {
    inProcessStartUp<formPersegi>(state);
}
BENCHMARK(BM_WindowEmpty)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFormPersegi)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr const char* kShowEmpty = "--show-empty-window";
constexpr const char* kShowLabel = "--show-window-with-one-label";
constexpr const char* kShowForm = "--show-formPersegi";

// From starting a program to its window on screen, as the user waits for it: this program run
// again in a child process that shows one window and says so on its output. Both children are
// the same binary, so they load the same libraries; only the window differs.
void processStartUp(benchmark::State& state, const char* mode) {
    const ExampleDirectory directory;
    std::vector<double> samples;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        const Clock::time_point start = Clock::now();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        if (!child.waitForReadyRead(30000)) {
            state.SkipWithError("the child never showed its window");
            break;
        }
        const Clock::duration elapsed = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        samples.push_back(microseconds(elapsed));
        child.waitForFinished(30000);
    }
    if (!samples.empty()) {
        reportSpread(state, samples);
    }
}

void BM_ProgramEmpty(benchmark::State& state) {
    processStartUp(state, kShowEmpty);
}
// Any window that shows text pays for starting the font system; this one shows a single label.
void BM_ProgramOneLabel(benchmark::State& state) {
    processStartUp(state, kShowLabel);
}
void BM_ProgramFormPersegi(benchmark::State& state) {
    processStartUp(state, kShowForm);
}
BENCHMARK(BM_ProgramEmpty)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOneLabel)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFormPersegi)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child's side of processStartUp.
int showOneWindow(std::string_view mode) {
    std::unique_ptr<QWidget> window;
    if (mode == kShowForm) {
        window = std::make_unique<formPersegi>();
    } else {
        window = std::make_unique<QWidget>();
        window->resize(427, 328);
        if (mode == kShowLabel) {
            new QLabel(QStringLiteral("327.45"), window.get());
        }
    }
    showAndPaint(*window);
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string_view mode = argc == 2 ? argv[1] : "";
    QApplication application(argc, argv);
    if (mode == kShowEmpty || mode == kShowLabel || mode == kShowForm) {
        return showOneWindow(mode);
    }
    // The first window of a process pays for loading fonts and the style once; the in-process
    // figures are for a warm process, so neither of them carries that.
    {
        const ExampleDirectory directory;
        formPersegi warmUp;
        showAndPaint(warmUp);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {

// A box holding a 100,000-character paste ("3", blanks, "00", read as 300): each keystroke at
// its end reads, scans and lays out the whole text again, besides the full cycle.
void BM_KeystrokeInALongBox(benchmark::State& state) {
    const ExampleDirectory directory;
    formPersegi window;
    showAndPaint(window);
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    width->setText(QStringLiteral("3") + QString(99997, QLatin1Char(' ')) + "00");
    width->setFocus();
    width->end(false);
    QApplication::processEvents();
    typeAndDelete(state, width);
    if (width->text().size() < 100000) {
        state.SkipWithError("the box did not keep the whole text");
    }
}
BENCHMARK(BM_KeystrokeInALongBox)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
