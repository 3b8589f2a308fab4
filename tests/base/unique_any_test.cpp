#include "base/unique_any.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vessmark {
namespace {

std::vector<int> freed;

void Free(int handle) {
    freed.push_back(handle);
}

// A file descriptor's shape: -1 is none, and 0 is a handle like any other.
using unique_test = unique_any<int, Free, -1>;

TEST(UniqueAny, FreesEveryHandleOnceAndNeverTheInvalidValue) {
    freed.clear();
    {
        const unique_test none;
        const unique_test invalid(-1);
        const unique_test zero(0);
        EXPECT_FALSE(none);
        EXPECT_FALSE(invalid);
        EXPECT_TRUE(zero);
    }
    EXPECT_EQ(freed, std::vector<int>{0});

    freed.clear();
    {
        unique_test moved(3);
        const unique_test taker(std::move(moved));
        EXPECT_FALSE(moved);
        EXPECT_EQ(taker.get(), 3);

        unique_test assigned(4);
        assigned = unique_test(5);  // 4 freed here
        unique_test refilled(6);
        *refilled.put() = 7;  // 6 freed here

        unique_test released(8);
        EXPECT_EQ(released.release(), 8);  // never freed: the caller took it
        EXPECT_EQ(released.get(), -1);
    }
    EXPECT_EQ(freed, (std::vector<int>{4, 6, 7, 5, 3}));
}

}  // namespace
}  // namespace vessmark
