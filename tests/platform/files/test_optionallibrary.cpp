#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/files/optionallibrary.h"

// The stand-in library's functions (support/standinlibrary.cpp), and one it does not have.
extern "C" int standin_twice(int n);
extern "C" const char* standin_name();
extern "C" int standin_absent();

namespace {

#define STANDIN_FUNCTIONS(F) F(standin_twice) F(standin_name)
struct StandIn {
    OPTIONAL_LIBRARY_FUNCTIONS(STANDIN_FUNCTIONS)
};

#define LACKING_FUNCTIONS(F) F(standin_twice) F(standin_absent) F(standin_name)
struct Lacking {
    OPTIONAL_LIBRARY_FUNCTIONS(LACKING_FUNCTIONS)
};

// One function from each of two files, as FFmpeg's come from libavformat and libswresample.
#define SPREAD_FUNCTIONS(F) F(cbrt) F(standin_twice)
struct Spread {
    OPTIONAL_LIBRARY_FUNCTIONS(SPREAD_FUNCTIONS)
};

constexpr const char* kStandIn = STANDIN_LIBRARY_PATH;
constexpr const char* kNowhere = "libcorvanta-nowhere.so.1";

}  // namespace

TEST(OptionalLibrary, AllItsFunctionsFoundAreCalled) {
    const OptionalLibrary<StandIn> library({kStandIn});
    const StandIn* api = library.api();
    ASSERT_NE(api, nullptr) << library.missing().toStdString();
    EXPECT_EQ(api->standin_twice(21), 42);
    EXPECT_STREQ(api->standin_name(), "stand-in");
    EXPECT_EQ(library.missing(), QByteArray());

    const OptionalLibrary<Spread> spread({"libm.so.6", kStandIn});
    ASSERT_NE(spread.api(), nullptr) << spread.missing().toStdString();
    EXPECT_DOUBLE_EQ(spread.api()->cbrt(27.0), 3.0);
    EXPECT_EQ(spread.api()->standin_twice(4), 8);
}

// A machine without the library, or with a version that lacks a function, gets no functions at all, and
// is told which file or which function was missing.
TEST(OptionalLibrary, WhatIsMissingIsNamedAndNothingIsHandedOut) {
    const OptionalLibrary<StandIn> absent({kNowhere});
    EXPECT_EQ(absent.api(), nullptr);
    EXPECT_EQ(absent.missing(), QByteArray(kNowhere));

    const OptionalLibrary<StandIn> secondAbsent({kStandIn, kNowhere});
    EXPECT_EQ(secondAbsent.api(), nullptr);
    EXPECT_EQ(secondAbsent.missing(), QByteArray(kNowhere));

    const OptionalLibrary<Lacking> lacking({kStandIn});
    EXPECT_EQ(lacking.api(), nullptr);
    EXPECT_EQ(lacking.missing(), QByteArray(kStandIn) + ": standin_absent");
}

// However many threads ask first, the library is loaded and prepared once, and all get the same functions;
// a library that is missing is never prepared.
TEST(OptionalLibrary, LoadsOnceForAllThreads) {
    static std::atomic<int> prepared;
    prepared = 0;
    const auto prepare = [](const StandIn& api) {
        EXPECT_EQ(api.standin_twice(1), 2);
        ++prepared;
    };
    const OptionalLibrary<StandIn> library({kStandIn}, prepare);
    const StandIn* seen[4] = {};
    std::vector<std::thread> threads;
    for (const StandIn*& slot : seen) threads.emplace_back([&] { slot = library.api(); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(prepared, 1);
    for (const StandIn* api : seen) {
        EXPECT_NE(api, nullptr);
        EXPECT_EQ(api, seen[0]);
    }

    const OptionalLibrary<StandIn> absent({kNowhere}, prepare);
    EXPECT_EQ(absent.api(), nullptr);
    EXPECT_EQ(prepared, 1);
}
