// The find tests drive real widgets: one QApplication for the whole binary, gone before the
// program's exit handlers run. Offscreen unless told otherwise, also when ctest only lists the
// tests (it runs the binary without the tests' environment then).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
