#pragma once
// --find-guids' progress line, on standard error when that is a terminal: the share
// searched, accounts per second, time left and GUIDs found, redrawn in place and erased
// when the search ends. It shows numbers only, never input. It is fitted to the
// terminal's width: a line that wrapped would leave a row behind at every redraw, as the
// carriage return goes back only to the start of the last row.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "guidsearch/guidsearch.h"

namespace vessmark {

// What a search looks for, as its lines count them: "1 of 3 GUIDs found", "2 of 2 DayZ
// ids found", "3 of 5 GUIDs and DayZ ids found".
struct SearchTargets {
    SearchTargets(std::size_t guid_count, std::size_t dayz_count = 0)
        : guids(guid_count), dayz_ids(dayz_count) {}
    std::size_t guids;
    std::size_t dayz_ids;
};

// "37% searched, 812 million accounts/s, 0:06 left, 1 of 3 GUIDs found".
std::string SearchProgressText(const GuidSearchProgress& progress, double seconds,
                               SearchTargets targets);

// "vessmark-id: " and SearchProgressText in at most columns - 1 characters (the last
// column is left alone: writing there wraps some terminals, Windows' console among
// them). What does not fit goes: the rate first, then the time left, then the end.
// 0 columns, not known, are taken as 80.
std::string FittedProgressText(const GuidSearchProgress& progress, double seconds,
                               SearchTargets targets, std::size_t columns);

// "37% of the accounts searched, 1 of 3 GUIDs found": how far a stopped search got.
std::string SearchExtentText(const GuidSearchProgress& progress, SearchTargets targets);

// "about 12 seconds", "about 3 minutes": a whole search of the 2^32 accounts, at this
// many accounts per second in each of threads threads (0 is taken as 1).
std::string SearchTimeEstimate(double rate_per_thread, unsigned threads);

class ProgressLine {
  public:
    // columns: the terminal's width now, asked at each redraw; empty or 0: not known.
    ProgressLine(std::function<void(std::string_view)> write, SearchTargets targets,
                 std::function<std::size_t()> columns = {});
    // Draws the line as it stands this long after the line was made.
    void Show(const GuidSearchProgress& progress);
    // Draws the line as it stands `seconds` into the search.
    void Draw(const GuidSearchProgress& progress, double seconds);
    void Erase();

  private:
    std::size_t Columns() const;

    std::function<void(std::string_view)> write_;
    SearchTargets targets_;
    std::function<std::size_t()> columns_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t shown_ = 0;  // the length of the line on screen
};

}  // namespace vessmark
