#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Waits for a condition while the event loop runs, as Qt's QTRY_ macros do, but fails the GoogleTest test
// when the time runs out: a QTRY_ macro reports to Qt's own test runner, which these tests do not run, and
// then only returns, so a test that timed out went on to pass.
#define EXPECT_EVENTUALLY(condition, timeoutMs)                              \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) \
        << #condition " did not come within " << (timeoutMs) << " ms"
#define EXPECT_EVENTUALLY_EQ(actual, expected, timeoutMs)                               \
    do {                                                                                \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, timeoutMs);       \
        EXPECT_EQ(actual, expected) << "still, after waiting " << (timeoutMs) << " ms"; \
    } while (0)
