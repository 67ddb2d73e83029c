#include <gtest/gtest.h>

#include "platform/files/walkorder.h"

TEST(FolderReader, WalkOrderComparesNamesAsListingsSortThem) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"/r/a", "/r/b", true},
        {"/r/b", "/r/a", false},
        {"/r/a", "/r/a", false},
        {"/r/a", "/r/a/x", true},
        {"/r/a/x", "/r/a", false},
        {"/r/a/z/z", "/r/b", true},
        {"/r/apple", "/r/Banana", true},
        {"/r/Banana", "/r/apple", false},
        {"/r/A", "/r/a", true},
        {"/r/a b", "/r/a/b", false},
        {"/a", "/b/c", true},
        {"/r/é", "/r/z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(WalkOrder::comesBefore(c.a, c.b), c.before);
    }
}
