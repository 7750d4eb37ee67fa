// The window's costs as a user meets them: one keystroke in a box, from the key event through
// the analysis, both labels and the durable save of default.txt, then the repaint; and the time
// until the window is on screen, both inside a running program and from the start of a program.
//
// Each is set against a floor measured in the same run, alternating with it: a plain window of
// the same form and drawing with none of the program's own work but its durable saves, so that
// the ratio shows what the program adds over the toolkit and the disk. Run it under a real X
// server (xvfb-run -a) for figures as a user meets them; without a display it draws offscreen.

#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section.h"
#include "section_records.h"
#include "ui_formPersegi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

// Declared at global scope, as the resources' initialiser is.
static void loadFloorResources() {
    Q_INIT_RESOURCE(resources);
}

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

// Returns the median.
double reportSpread(benchmark::State& state, std::vector<double>& samples,
                    const std::string& prefix = "") {
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    state.counters[prefix + "median_us"] = median;
    state.counters[prefix + "p99_us"] = samples[(samples.size() * 99) / 100];
    state.counters[prefix + "max_us"] = samples.back();
    return median;
}

// The saves of the floor: what a durable atomic replacement needs at the least, on the same file
// system as default.txt but a file of its own.
void bareDurableSave() {
    const std::string& kText = kExampleFile;
    const int descriptor = ::open("floor.txt.new", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written =
        descriptor >= 0 &&
        ::write(descriptor, kText.data(), kText.size()) == static_cast<ssize_t>(kText.size()) &&
        ::fdatasync(descriptor) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!written || ::rename("floor.txt.new", "floor.txt") != 0) {
        throw std::runtime_error("the floor's save failed");
    }
}

// The floor: the widgets, texts and drawing of the program's window, with the eight saves that
// its load handling makes before it shows, and none of its fonts, bindings or analysis. Its
// boxes show the example section's values and its result labels the example's result, as the
// program's window shows them at start.
class FloorWindow : public QWidget {
public:
    FloorWindow() {
        loadFloorResources();
        drawing_.load(QStringLiteral(":/section.svg"));
        ui_.setupUi(this);
        setGeometry(233, 175, 427, 328);
        // The example file's fields, split at its commas and line ends.
        QString fields = QString::fromStdString(kExampleFile);
        fields.replace(QLatin1Char('\r'), QLatin1Char(','))
            .replace(QLatin1Char('\n'), QLatin1Char(','));
        const QStringList values = fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const std::array<QLineEdit*, 7> boxes{ui_.Text1, ui_.Text2, ui_.Text3, ui_.Text4,
                                              ui_.Text5, ui_.Text6, ui_.Text7};
        for (std::size_t box = 0; box < boxes.size() && box < std::size_t(values.size()); ++box) {
            boxes[box]->setText(values[qsizetype(box)]);
        }
        ui_.Label8->setText(QStringLiteral("327.45"));
        const std::string_view condition = conditionText(Condition::UnderReinforced);
        ui_.Label9->setText(QString::fromUtf8(condition.data(), qsizetype(condition.size())));
        for (int save = 0; save < 8; ++save) {
            bareDurableSave();
        }
        for (QLineEdit* box : findChildren<QLineEdit*>()) {
            connect(box, &QLineEdit::textChanged, this, [this] {
                bareDurableSave();
                showNextResults();
            });
        }
    }

    QLineEdit* firstBox() const { return ui_.Text1; }

    // Every edit then also shows the next of these moment and condition texts, in turn, as the
    // program's window shows its results, in the fonts that the program's window has fitted:
    // the same visible work without the program's own.
    void showResultsInTurn(std::vector<std::pair<QString, QString>> results,
                           const QWidget& program) {
        results_ = std::move(results);
        showInFonts(fittedFonts(program));
    }

    // The window's font, then the moment's and the condition's, as the program's window has
    // them once it has fitted them.
    static QStringList fittedFonts(const QWidget& program) {
        return {program.font().toString(),
                program.findChild<QLabel*>(QStringLiteral("Label8"))->font().toString(),
                program.findChild<QLabel*>(QStringLiteral("Label9"))->font().toString()};
    }

    void showInFonts(const QStringList& fonts) {
        const std::array<QWidget*, 3> shownIn{this, ui_.Label8, ui_.Label9};
        for (std::size_t index = 0; index < shownIn.size(); ++index) {
            QFont font;
            if (index < std::size_t(fonts.size()) && font.fromString(fonts[qsizetype(index)])) {
                shownIn[index]->setFont(font);
            }
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        static constexpr QRectF kDrawingArea(0, 0, 236, 328);
        if (!event->region().intersects(kDrawingArea.toAlignedRect())) {
            return;
        }
        QPainter painter(this);
        drawing_.render(&painter, kDrawingArea);
    }

private:
    void showNextResults() {
        if (results_.empty()) {
            return;
        }
        const auto& [moment, condition] = results_[next_++ % results_.size()];
        ui_.Label8->setText(moment);
        ui_.Label9->setText(condition);
    }

    Ui::formPersegi ui_;
    QSvgRenderer drawing_;
    std::vector<std::pair<QString, QString>> results_;
    std::size_t next_ = 0;
};

// A median ratio and the range that holds it with 95 % confidence.
struct RatioEstimate {
    double median = 0;
    double low = 0;
    double high = 0;
};

// The ratios that the run ends with, once both halves of a pair have been measured.
struct Ratios {
    double keystroke = 0;
    double keystrokeWithResults = 0;
    RatioEstimate startUp;
    RatioEstimate startUpInFittedFonts;
    double startUpMemory = 0;
};
Ratios ratios;

// The fonts that the program's window fits at this setting, for the floor that starts in them.
QStringList programFonts;

// One keystroke in the box, alternately typing a digit after its text and deleting it again, so
// that every keystroke is a full cycle; it ends once the changed widgets are painted. The time
// until the key event returns goes to handling.
struct KeystrokeTimes {
    Clock::duration cycle;
    Clock::duration handling;
};
KeystrokeTimes keystroke(QLineEdit* box, bool appendDigit) {
    const Clock::time_point start = Clock::now();
    QTest::keyClick(box, appendDigit ? Qt::Key_1 : Qt::Key_Backspace);
    const Clock::time_point handled = Clock::now();
    QApplication::processEvents();
    return {Clock::now() - start, handled - start};
}

// A keystroke of the program's window, with its analysis, labels and save, and between each two
// of them one keystroke of the floor's window, whose every edit makes one bare durable save, and
// one of a second floor's, which also shows the texts that the program's window shows at that
// keystroke: what the program adds over the toolkit for the same visible work. The two floors
// swap places at every turn, so that the program's keystroke and the floor's each follow the
// second floor's as often: any keystroke that follows that one, whose repaint is the largest,
// measures about a tenth of a millisecond slower.
void BM_Keystroke(benchmark::State& state) {
    const ExampleDirectory directory;
    formPersegi window;
    showAndPaint(window);
    FloorWindow floor;
    showAndPaint(floor);
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    // The texts of the program's results after a digit is typed and after it is taken back.
    std::vector<std::pair<QString, QString>> results;
    for (const bool appendDigit : {true, false}) {
        (void)keystroke(width, appendDigit);
        results.emplace_back(window.findChild<QLabel*>(QStringLiteral("Label8"))->text(),
                             window.findChild<QLabel*>(QStringLiteral("Label9"))->text());
    }
    FloorWindow floorWithResults;
    floorWithResults.showResultsInTurn(results, window);
    showAndPaint(floorWithResults);
    std::vector<double> cycles;
    std::vector<double> handlings;
    std::vector<double> floorCycles;
    std::vector<double> floorHandlings;
    std::vector<double> withResultsCycles;
    bool appendDigit = true;
    const auto floorKeystroke = [&] {
        const KeystrokeTimes floorTimes = keystroke(floor.firstBox(), appendDigit);
        floorCycles.push_back(microseconds(floorTimes.cycle));
        floorHandlings.push_back(microseconds(floorTimes.handling));
    };
    const auto withResultsKeystroke = [&] {
        withResultsCycles.push_back(
            microseconds(keystroke(floorWithResults.firstBox(), appendDigit).cycle));
    };
    for (auto _ : state) {
        const KeystrokeTimes times = keystroke(width, appendDigit);
        state.SetIterationTime(std::chrono::duration<double>(times.cycle).count());
        cycles.push_back(microseconds(times.cycle));
        handlings.push_back(microseconds(times.handling));
        state.PauseTiming();
        if (appendDigit) {
            floorKeystroke();
            withResultsKeystroke();
        } else {
            withResultsKeystroke();
            floorKeystroke();
        }
        state.ResumeTiming();
        appendDigit = !appendDigit;
    }
    const double median = reportSpread(state, cycles);
    reportSpread(state, handlings, "handling_");
    const double floorMedian = reportSpread(state, floorCycles, "floor_");
    reportSpread(state, floorHandlings, "floor_handling_");
    const double withResultsMedian = reportSpread(state, withResultsCycles, "floor_results_");
    ratios.keystroke = median / floorMedian;
    ratios.keystrokeWithResults = median / withResultsMedian;
    state.counters["ratio_to_floor"] = ratios.keystroke;
    state.counters["ratio_to_floor_with_results"] = ratios.keystrokeWithResults;
}
BENCHMARK(BM_Keystroke)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
void BM_WindowFloor(benchmark::State& state) {
    inProcessStartUp<FloorWindow>(state);
}
void BM_WindowFormPersegi(benchmark::State& state) {
    inProcessStartUp<formPersegi>(state);
}
BENCHMARK(BM_WindowEmpty)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFloor)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFormPersegi)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr const char* kShowEmpty = "--show-empty-window";
constexpr const char* kShowLabel = "--show-window-with-one-label";
constexpr const char* kShowFloor = "--show-floor-window";
// Followed by the three fonts of FloorWindow::fittedFonts.
constexpr const char* kShowFloorInFonts = "--show-floor-window-in-fonts";
constexpr const char* kShowForm = "--show-formPersegi";

// From starting a program to its window on screen, as the user waits for it: this program run
// again in a child process that shows one window and then says so on its output, with its peak
// memory in kibibytes. All children are the same binary, so they load the same libraries; only
// the window differs.
struct ChildStart {
    double microseconds = 0;
    double peakKibibytes = 0;
};
std::optional<ChildStart> startChild(const char* mode, const QStringList& arguments = {}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const Clock::time_point start = Clock::now();
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QString::fromLatin1(mode)} + arguments);
    if (!child.waitForReadyRead(30000)) {
        return std::nullopt;
    }
    const Clock::duration elapsed = Clock::now() - start;
    child.waitForFinished(30000);
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    return ChildStart{microseconds(elapsed), words.size() == 2 ? words[1].toDouble() : 0};
}

void processStartUp(benchmark::State& state, const char* mode) {
    const ExampleDirectory directory;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto child = startChild(mode);
        if (!child) {
            state.SkipWithError("the child never showed its window");
            break;
        }
        state.SetIterationTime(child->microseconds / 1e6);
        samples.push_back(child->microseconds);
    }
    if (!samples.empty()) {
        reportSpread(state, samples);
    }
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void BM_ProgramEmpty(benchmark::State& state) {
    processStartUp(state, kShowEmpty);
}
// Any window that shows text pays for starting the font system; this one shows a single label.
void BM_ProgramOneLabel(benchmark::State& state) {
    processStartUp(state, kShowLabel);
}
// The median of the pairs' ratios: a pause of the disk or the machine falls on one pair. Single
// starts vary by a tenth and more, so the median of a run is itself only known within a range;
// low and high are the pairs' ratios at the ranks that hold the median between them with 95 %
// confidence, whatever the spread's shape (a binomial count of the ratios below the median).
RatioEstimate medianRatio(const std::vector<double>& samples,
                          const std::vector<double>& floorSamples) {
    std::vector<double> pairRatios;
    for (std::size_t pair = 0; pair < samples.size(); ++pair) {
        pairRatios.push_back(samples[pair] / floorSamples[pair]);
    }
    std::sort(pairRatios.begin(), pairRatios.end());
    const double count = static_cast<double>(pairRatios.size());
    const double reach = 0.98 * std::sqrt(count);
    const auto atRank = [&](double rank) {
        return pairRatios[static_cast<std::size_t>(std::clamp(rank, 0.0, count - 1))];
    };
    return {pairRatios[pairRatios.size() / 2], atRank(std::floor(count / 2 - reach) - 1),
            atRank(std::ceil(count / 2 + reach))};
}

// The program's window, each start paired with a start of the floor's, so that a change in the
// machine's load falls on both; which of the two goes first alternates, so that neither always
// starts while the other's end is still being cleared away. A second floor starts in the fonts
// that the program fits, and so loads the same font sizes: set against it, the program shows
// what its own work costs, the search for those sizes included, beside what the sizes cost.
void BM_ProgramFormPersegi(benchmark::State& state) {
    const ExampleDirectory directory;
    std::vector<double> samples;
    std::vector<double> floorSamples;
    std::vector<double> inFontsSamples;
    std::vector<double> memory;
    std::vector<double> floorMemory;
    bool floorFirst = false;
    for (auto _ : state) {
        std::optional<ChildStart> child;
        std::optional<ChildStart> floor;
        std::optional<ChildStart> inFonts;
        const auto startFloors = [&] {
            state.PauseTiming();
            floor = startChild(kShowFloor);
            inFonts = startChild(kShowFloorInFonts, programFonts);
            state.ResumeTiming();
        };
        if (floorFirst) {
            startFloors();
            child = startChild(kShowForm);
        } else {
            child = startChild(kShowForm);
            startFloors();
        }
        floorFirst = !floorFirst;
        if (!child || !floor || !inFonts) {
            state.SkipWithError("a child never showed its window");
            return;
        }
        state.SetIterationTime(child->microseconds / 1e6);
        samples.push_back(child->microseconds);
        floorSamples.push_back(floor->microseconds);
        inFontsSamples.push_back(inFonts->microseconds);
        memory.push_back(child->peakKibibytes);
        floorMemory.push_back(floor->peakKibibytes);
    }
    ratios.startUp = medianRatio(samples, floorSamples);
    ratios.startUpInFittedFonts = medianRatio(samples, inFontsSamples);
    reportSpread(state, samples);
    reportSpread(state, floorSamples, "floor_");
    reportSpread(state, inFontsSamples, "floor_in_fonts_");
    ratios.startUpMemory = median(memory) / median(floorMemory);
    state.counters["ratio_to_floor"] = ratios.startUp.median;
    state.counters["ratio_to_floor_low"] = ratios.startUp.low;
    state.counters["ratio_to_floor_high"] = ratios.startUp.high;
    state.counters["ratio_to_floor_in_fonts"] = ratios.startUpInFittedFonts.median;
    state.counters["peak_KiB"] = median(memory);
    state.counters["floor_peak_KiB"] = median(floorMemory);
    state.counters["memory_ratio_to_floor"] = ratios.startUpMemory;
}
BENCHMARK(BM_ProgramEmpty)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOneLabel)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFormPersegi)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child's side of startChild.
int showOneWindow(std::string_view mode, const QStringList& fonts) {
    std::unique_ptr<QWidget> window;
    if (mode == kShowForm) {
        window = std::make_unique<formPersegi>();
    } else if (mode == kShowFloor || mode == kShowFloorInFonts) {
        auto floor = std::make_unique<FloorWindow>();
        floor->showInFonts(fonts);
        window = std::move(floor);
    } else {
        window = std::make_unique<QWidget>();
        window->resize(427, 328);
        if (mode == kShowLabel) {
            new QLabel(QStringLiteral("327.45"), window.get());
        }
    }
    showAndPaint(*window);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("shown %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    QApplication application(argc, argv);
    if (mode == kShowEmpty || mode == kShowLabel || mode == kShowFloor || mode == kShowForm ||
        mode == kShowFloorInFonts) {
        return showOneWindow(mode, QApplication::arguments().mid(2));
    }
    // The first window of a process pays for loading fonts and the style once; the in-process
    // figures are for a warm process, so neither of them carries that.
    {
        const ExampleDirectory directory;
        formPersegi warmUp;
        showAndPaint(warmUp);
        programFonts = FloorWindow::fittedFonts(warmUp);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ratios.keystroke > 0) {
        std::printf("keystroke: %.2f times the floor, %.2f times the floor that shows the same "
                    "results\n",
                    ratios.keystroke, ratios.keystrokeWithResults);
    }
    if (ratios.startUp.median > 0) {
        std::printf("start-up from a fresh process: %.3f times the floor (%.3f to %.3f at 95 %% "
                    "confidence), %.3f times the floor in the program's fonts (%.3f to %.3f), "
                    "peak memory %.2f times\n",
                    ratios.startUp.median, ratios.startUp.low, ratios.startUp.high,
                    ratios.startUpInFittedFonts.median, ratios.startUpInFittedFonts.low,
                    ratios.startUpInFittedFonts.high, ratios.startUpMemory);
    }
    return 0;
}

// The working window beside the main window: a keystroke until default.txt is saved and both
// windows have repainted, with the working window open, against the same keystroke with it
// closed. The working window must add at most a millisecond (median).
namespace {

// How the benchmark types: a digit put after b and taken back (300 and 3001), which takes the
// analysis down another branch at every keystroke, so that rows come and go and most of the
// sheet's lines change; or the last digit of As typed over (2000 and 2001), as a value is
// refined, where the same lines stay and their numbers change.
enum class Typing : std::uint8_t { FlipsTheBranch, OverADigit };

void keystrokeBesideWorking(benchmark::State& state, bool workingOpen, Typing typing) {
    const ExampleDirectory directory;
    formPersegi window;
    showAndPaint(window);
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        state.SkipWithError("the window did not become active");
        return;
    }
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* steel = window.findChild<QLineEdit*>(QStringLiteral("Text5"));
    if (workingOpen) {
        QTest::keyClick(width, Qt::Key_R, Qt::ControlModifier);
        QWidget* working = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != &window && top->isVisible()) {
                working = top;
            }
        }
        if (working == nullptr || !QTest::qWaitForWindowExposed(working)) {
            state.SkipWithError("the working window did not open");
            return;
        }
        QApplication::processEvents();
    }
    std::vector<double> cycles;
    bool appendDigit = true;
    QLineEdit* box = typing == Typing::FlipsTheBranch ? width : steel;
    box->setFocus();
    box->end(false);
    QApplication::processEvents();
    for (auto _ : state) {
        if (typing == Typing::OverADigit) {
            box->setSelection(static_cast<int>(box->text().size()) - 1, 1);
        }
        const Clock::time_point start = Clock::now();
        if (typing == Typing::FlipsTheBranch) {
            QTest::keyClick(box, appendDigit ? Qt::Key_1 : Qt::Key_Backspace);
        } else {
            QTest::keyClick(box, appendDigit ? Qt::Key_1 : Qt::Key_0);
        }
        QApplication::processEvents();
        const Clock::duration elapsed = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        cycles.push_back(microseconds(elapsed));
        appendDigit = !appendDigit;
    }
    reportSpread(state, cycles);
}

void BM_KeystrokeWorkingClosed(benchmark::State& state) {
    keystrokeBesideWorking(state, false, Typing::FlipsTheBranch);
}
void BM_KeystrokeWorkingOpen(benchmark::State& state) {
    keystrokeBesideWorking(state, true, Typing::FlipsTheBranch);
}
void BM_KeystrokeOverADigitWorkingClosed(benchmark::State& state) {
    keystrokeBesideWorking(state, false, Typing::OverADigit);
}
void BM_KeystrokeOverADigitWorkingOpen(benchmark::State& state) {
    keystrokeBesideWorking(state, true, Typing::OverADigit);
}
BENCHMARK(BM_KeystrokeWorkingClosed)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeWorkingOpen)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeOverADigitWorkingClosed)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeOverADigitWorkingOpen)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
    std::vector<double> cycles;
    bool appendDigit = true;
    for (auto _ : state) {
        const KeystrokeTimes times = keystroke(width, appendDigit);
        state.SetIterationTime(std::chrono::duration<double>(times.cycle).count());
        cycles.push_back(microseconds(times.cycle));
        appendDigit = !appendDigit;
    }
    reportSpread(state, cycles);
    if (width->text().size() < 100000) {
        state.SkipWithError("the box did not keep the whole text");
    }
}
BENCHMARK(BM_KeystrokeInALongBox)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
