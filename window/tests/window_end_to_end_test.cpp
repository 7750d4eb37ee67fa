#include "file_pin.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

// The built program, started as a user would in a directory holding a parameter file that is
// not in the form the program writes, so that the rewrite shows in the bytes as well.
TEST(EndToEnd, ProgramRewritesItsFileAtStartAndKeepsRunning) {
    ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", "300.0,50,1000,450,2000\r\n400,25\r\n"));
    const FilePin original("default.txt");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(directory.path().string()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(RCBEAM_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    const QDeadlineTimer deadline(60000);
    while (!original.changed() && program.state() == QProcess::Running && !deadline.hasExpired()) {
        program.waitForFinished(20);
    }
    EXPECT_TRUE(original.changed());
    EXPECT_EQ(program.state(), QProcess::Running) << "the window stays open";

    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
    EXPECT_EQ(fileBytes("default.txt"), kExampleFile);
}
