#include <gtest/gtest.h>

#include <QApplication>

// Leaks inside the libraries the tests make their fixtures with, not in the programs' code: x265, which
// libheif encodes the HEIC test pictures with, keeps a few buffers for the life of the process. Read by
// LeakSanitizer in the sanitizer build; an unused function otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

// Window tests run headless unless a display is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
