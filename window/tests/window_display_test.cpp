// The window on a real X server (run under Xvfb by CTest): what the offscreen platform cannot
// show. A save that fails because the process has no file descriptor left must neither hang the
// window nor go untold, and a screen reader must be told that the result labels changed.

#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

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
    enum class Way { LimitBelowTheOpenOnes, EveryOneTaken };
    explicit Exhaustion(Way way) {
        getrlimit(RLIMIT_NOFILE, &saved_);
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
    rlimit saved_{};
    std::vector<int> taken_;
};

void PrintTo(Exhaustion::Way way, std::ostream* out) {
    *out << (way == Exhaustion::Way::LimitBelowTheOpenOnes ? "LimitBelowTheOpenOnes"
                                                           : "EveryOneTaken");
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
