#pragma once

class QCoreApplication;

// Makes SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal, a closed terminal) end the
// application's event loop with status 0 once the work in hand is done, a save of default.txt
// above all, instead of ending the process in the middle of it. Call once, after the
// application object is made.
void quitOnTerminationSignals(QCoreApplication& application);
