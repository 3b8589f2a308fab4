#include <gtest/gtest.h>
#include "activeuser/activeuser.h"
#include "window/refresh.h"
