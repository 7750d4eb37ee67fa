// The window ended by SIGTERM, SIGINT and SIGHUP, as at a logout, Ctrl+C in its terminal or a
// closed terminal, while it saves as fast as it can: each time the save in hand is finished,
// the program ends with status 0, default.txt is whole and no temporary file is left.

#include "formPersegi.h"
#include "parameter_file.h"
#include "scratch_directory.h"
#include "section_records.h"
#include "termination.h"

#include "child_process.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// As the program's window mode starts, with a box whose text changes at every turn of the
// event loop: a save at every turn. Tells the test once it has saved twenty times.
[[noreturn]] void typeUntilEnded(const std::function<void()>& ready) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "rcbeam";
    char* argv[] = {name, nullptr};
    int status = 0;
    {
        QApplication application(argc, argv);
        quitOnTerminationSignals(application);
        formPersegi window;
        window.show();
        auto* width = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
        int saves = 0;
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            width->setText(saves % 2 == 0 ? QStringLiteral("301") : QStringLiteral("300"));
            if (++saves == 20) {
                ready();
            }
        });
        typing.start(0);
        status = QApplication::exec();
    }
    ::_exit(status);
}

std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(TerminationSignals, EndTheWindowAfterTheSaveInHandWithStatusZero) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::to_string(signal) + ", round " + std::to_string(round));
            const ScratchDirectory directory;
            ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
            ChildProcess child(typeUntilEnded);
            ASSERT_TRUE(child.ready());
            ::kill(child.id(), signal);
            const int status = child.ended();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            SectionParameters record{};
            EXPECT_EQ(bacaData(record), std::nullopt) << "default.txt is whole";
            EXPECT_TRUE(record.b == 300 || record.b == 301) << record.b;
            EXPECT_EQ(entries(), std::vector<std::string>{"default.txt"});
        }
    }
}

} // namespace
