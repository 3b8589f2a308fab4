#include <gtest/gtest.h>
#include "identity/identity.h"
TEST(Placeholder, Builds) { EXPECT_EQ(vessmark::Int64ToText(5), "5"); }
