// The window on a real X server (run under Xvfb by CTest): what the offscreen platform cannot
// show. A save that fails because the process has no file descriptor left must neither hang the
// window nor go untold, and a screen reader must be told that the result labels changed.

#include "file_pin.h"
#include "formPersegi.h"
#include "private_folders.h"
#include "scratch_directory.h"
#include "section_records.h"
#include "working_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kCaption = QStringLiteral("Double Reinforced Section (parametric programming)");

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
        window = std::make_unique<formPersegi>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QLineEdit* box(int number) const {
        return window->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(number));
    }
    QLabel* label(int number) const {
        return window->findChild<QLabel*>(QStringLiteral("Label%1").arg(number));
    }
    int openMessageBoxes() const {
        int open = 0;
        for (QMessageBox* message : window->findChildren<QMessageBox*>()) {
            open += message->isVisible() ? 1 : 0;
        }
        return open;
    }
    // Lets the window draw what changed, on the X server: where a new window would hang.
    void drawOnScreen() {
        window->repaint();
        QTest::qWait(100);
    }

    ScratchDirectory directory;
    std::unique_ptr<formPersegi> window;
};

// ---- No descriptor left ---------------------------------------------------------------------

// How the process comes to have no descriptor left, undone when the object goes.
class Exhaustion {
public:
    // FewLeft leaves ten: enough for a save, too few for a new window, whose toolkit ends the
    // process when a wake-up pipe finds none.
    enum class Way { LimitBelowTheOpenOnes, EveryOneTaken, FewLeft };
    explicit Exhaustion(Way way) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        if (way == Way::FewLeft) {
            rlimit lowered = saved_;
            lowered.rlim_cur = openDescriptors() + 10;
            setrlimit(RLIMIT_NOFILE, &lowered);
            return;
        }
        if (way == Way::LimitBelowTheOpenOnes) {
            // As `prlimit --nofile=3:HARD` does to a running program.
            rlimit lowered = saved_;
            lowered.rlim_cur = 3;
            setrlimit(RLIMIT_NOFILE, &lowered);
            return;
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken_.push_back(descriptor);
        }
    }
    ~Exhaustion() {
        for (const int descriptor : taken_) {
            ::close(descriptor);
        }
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    Exhaustion(const Exhaustion&) = delete;
    Exhaustion& operator=(const Exhaustion&) = delete;

private:
    static rlim_t openDescriptors() {
        rlim_t open = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd")) {
            ++open;
        }
        return open;
    }

    rlimit saved_{};
    std::vector<int> taken_;
};

void PrintTo(Exhaustion::Way way, std::ostream* out) {
    *out << (way == Exhaustion::Way::LimitBelowTheOpenOnes ? "LimitBelowTheOpenOnes"
             : way == Exhaustion::Way::EveryOneTaken       ? "EveryOneTaken"
                                                           : "FewLeft");
}

class NoDescriptorTest : public DisplayTest,
                         public ::testing::WithParamInterface<Exhaustion::Way> {};

TEST_P(NoDescriptorTest, TheWindowTellsTheFailedSaveInsideItselfAndStaysUsable) {
    QLineEdit* width = box(1);
    {
        const Exhaustion exhaustion(GetParam());
        QTest::keyClick(width, '1');
        drawOnScreen();
        EXPECT_EQ(openMessageBoxes(), 0) << "a new top-level window would hang the program";
        auto* notice = window->findChild<QWidget*>(QStringLiteral("notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        const QLabel* told = notice->findChild<QLabel*>();
        ASSERT_NE(told, nullptr);
        EXPECT_TRUE(told->text().contains(QStringLiteral("Too many open files")))
            << told->text().toStdString();
        EXPECT_EQ(window->windowTitle(), kCaption + " - not saved");
        if (GetParam() == Exhaustion::Way::EveryOneTaken) {
            // The reserve went back to the toolkit.
            const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            EXPECT_GE(spare, 0);
            if (spare >= 0) {
                ::close(spare);
            }
        }

        // Keys still reach the boxes, and the window still recalculates and draws.
        QTest::keyClick(width, Qt::Key_Backspace);
        drawOnScreen();
        EXPECT_EQ(width->text(), QStringLiteral("300"));
        EXPECT_EQ(label(8)->text(), QStringLiteral("327.45"));
    }
    const FilePin pin("default.txt");
    QTest::keyClick(width, '0');
    drawOnScreen();
    EXPECT_TRUE(pin.changed()) << "saved again once descriptors are free";
    EXPECT_EQ(fileBytes("default.txt"), "3000,50,1000,450,2000\r\n400,25\r\n");
    EXPECT_EQ(window->windowTitle(), kCaption);
}

INSTANTIATE_TEST_SUITE_P(Ways, NoDescriptorTest,
                         ::testing::Values(Exhaustion::Way::LimitBelowTheOpenOnes,
                                           Exhaustion::Way::EveryOneTaken));

class NewWindowTest : public DisplayTest, public ::testing::WithParamInterface<Exhaustion::Way> {
protected:
    WorkingWindow* working() const { return window->findChild<WorkingWindow*>(); }
    // As Ctrl+R or the context menu ask for it.
    void showWorking() const {
        for (QAction* action : window->actions()) {
            if (action->text() == QStringLiteral("Show working")) {
                action->trigger();
            }
        }
    }
};

// A new top-level window in a process short of descriptors would hang the toolkit or end the
// process: the working window is not opened, the main window says why and answers on, and
// opens it once descriptors are free again.
TEST_P(NewWindowTest, TheWorkingWindowOpensOnlyWithTheDescriptorsItNeeds) {
    {
        const Exhaustion exhaustion(GetParam());
        showWorking();
        drawOnScreen();
        EXPECT_EQ(working(), nullptr) << "no window made";
        auto* notice = window->findChild<QWidget*>(QStringLiteral("notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->findChild<QLabel*>()->text().startsWith(QStringLiteral("Not opened")));
    }
    showWorking();
    ASSERT_NE(working(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(working()));

    // Its dialogs ask the same before they open. The working window is let settle first: a
    // window that grows while no descriptor is left waits for good on the X server, as any
    // new one would.
    QTest::qWait(500);
    {
        const Exhaustion exhaustion(GetParam());
        working()->askForPdf();
        working()->askToPrint();
        EXPECT_TRUE(window->findChildren<QDialog*>().empty()) << "no dialog made";
        auto* status = working()->findChild<QLabel*>(QStringLiteral("status"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("Not opened")));
    }
    drawOnScreen();
    EXPECT_TRUE(working()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, NewWindowTest,
                         ::testing::Values(Exhaustion::Way::LimitBelowTheOpenOnes,
                                           Exhaustion::Way::EveryOneTaken,
                                           Exhaustion::Way::FewLeft));

// ---- Screen readers -------------------------------------------------------------------------

std::vector<QObject*>& namesChanged() {
    static std::vector<QObject*> changed;
    return changed;
}

void noteNameChange(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged) {
        namesChanged().push_back(event->object());
    }
}

TEST_F(DisplayTest, EveryRecalculationTellsScreenReadersThatTheResultsNamesChanged) {
    // The toolkit sends accessibility events only while an assistive technology listens: CTest
    // runs this with an AT-SPI bus where the system has one.
    for (int wait = 0; wait < 50 && !QAccessible::isActive(); ++wait) {
        QTest::qWait(20);
    }
    if (!QAccessible::isActive()) {
        GTEST_SKIP() << "no AT-SPI bus: accessibility is off";
    }
    QAccessible::installUpdateHandler(noteNameChange);
    namesChanged().clear();
    QTest::keyClick(box(1), Qt::Key_Backspace);
    const std::vector<QObject*> afterEdit = namesChanged();
    namesChanged().clear();
    QTest::keyClick(box(1), '0');
    const std::vector<QObject*> afterResult = namesChanged();
    QAccessible::installUpdateHandler(nullptr);

    for (const std::vector<QObject*>* changed : {&afterEdit, &afterResult}) {
        EXPECT_NE(std::find(changed->begin(), changed->end(), label(8)), changed->end());
        EXPECT_NE(std::find(changed->begin(), changed->end(), label(9)), changed->end());
    }
    EXPECT_EQ(label(8)->accessibleName(), QStringLiteral("Nominal moment 327.45 kN-m"));
}

} // namespace

int main(int argc, char* argv[]) {
    // Listing the tests at build time runs this too, without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    usePrivateUserFolders();
    QApplication application(argc, argv);
    // Drawing spreads large images over the global thread pool, and each new thread of it
    // needs a descriptor for its event loop, which the toolkit treats as fatal when it lacks
    // one: the pool is grown to its full size, for good, before a test takes the descriptors.
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    QSemaphore running;
    QSemaphore gate;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            running.release();
            gate.acquire();
        });
    }
    running.acquire(threads);
    gate.release(threads);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
