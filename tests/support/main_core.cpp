#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests of the shared logic: no window system at all.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
