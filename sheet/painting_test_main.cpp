// The main of the sheet's tests that lay out and paint: fonts need a QGuiApplication first, on
// the offscreen platform where the caller chose none (listing the tests at build time runs this
// too, without the tests' environment).

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
