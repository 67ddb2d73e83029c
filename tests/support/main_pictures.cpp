#include <gtest/gtest.h>

#include <QCoreApplication>

// x265, which libheif encodes the HEIC test pictures with, keeps a few buffers for the life of the process:
// leaks in the fixtures' encoder, not in the programs' code. Read by LeakSanitizer in the sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

// The picture reading needs Qt's image readers and no window system.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
