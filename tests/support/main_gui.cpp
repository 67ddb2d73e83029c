#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>

// Leaks inside the libraries the tests make their fixtures with, not in the programs' code: x265, which
// libheif encodes the HEIC test pictures with, keeps a few buffers for the life of the process. Read by
// LeakSanitizer in the sanitizer build; an unused function otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

// Window tests run headless unless a display is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    // Qt's pool threads pass its queue between them under a QMutex ThreadSanitizer cannot see, in code of
    // Qt's own that has no name to pass over (scripts/tsan.supp): with one pool thread there is no such pair,
    // and Qt still draws on its pool as it always does.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
