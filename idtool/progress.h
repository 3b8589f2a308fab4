#pragma once
// --find-guids' progress line, on standard error when that is a terminal: the share
// searched, accounts per second, time left and GUIDs found, redrawn in place and erased
// when the search ends. It shows numbers only, never input.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "guidsearch/guidsearch.h"

namespace vessmark {

// "37% searched, 812 million accounts/s, 0:06 left, 1 of 3 GUIDs found".
std::string SearchProgressText(const GuidSearchProgress& progress, double seconds,
                               std::size_t guids);

// "37% of the accounts searched, 1 of 3 GUIDs found": how far a stopped search got.
std::string SearchExtentText(const GuidSearchProgress& progress, std::size_t guids);

class ProgressLine {
  public:
    ProgressLine(std::function<void(std::string_view)> write, std::size_t guids);
    void Show(const GuidSearchProgress& progress);
    void Erase();

  private:
    std::function<void(std::string_view)> write_;
    std::size_t guids_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t shown_ = 0;  // the length of the line on screen
};

}  // namespace vessmark
