#pragma once
// Every form of a set of accounts, computed by make_fixture.py with Python's own
// arithmetic and hashlib, independently of the code under test.

#include <cstdint>
#include <string_view>

namespace vessmark::fixture {

struct Row {
    std::uint32_t account;
    std::string_view id64, guid, steamid, profile, steam2, steam3, invite, friend_code, fivem, dayz;
};

inline constexpr Row kRows[] = {
#include "fixture.inc"
};

}  // namespace vessmark::fixture
