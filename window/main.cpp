/*
 * Starts Qt, shows the main window and runs its event loop.
 */
#include "formPersegi.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    formPersegi window;
    window.show();
    window.showPendingMessage();
    return QApplication::exec();
}
