#include "termination.h"

#include "desktop_platform.h"

#include <QCoreApplication>
#include <QSocketNotifier>

void quitOnTerminationSignals(QCoreApplication& application) {
    const int pipe = desktop_platform::terminationSignalPipe();
    if (pipe < 0) {
        return; // the signals keep their default
    }
    // The handler only writes to the pipe; the loop reads it between two events, never inside
    // a save.
    auto* notifier = new QSocketNotifier(pipe, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [pipe] {
        desktop_platform::drainPipe(pipe);
        QCoreApplication::exit(0);
    });
}
