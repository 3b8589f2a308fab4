#include "idtool/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vessmark {

namespace {

constexpr std::string_view kPrefix = "vessmark-id: ";
// A terminal whose width is not known is taken as the usual one.
constexpr std::size_t kDefaultColumns = 80;

int Percent(const GuidSearchProgress& progress) {
    if (progress.accounts_total == 0) return 100;
    return static_cast<int>(progress.accounts_done * 100 / progress.accounts_total);
}

std::string GuidsFound(const GuidSearchProgress& progress, SearchTargets targets) {
    const std::size_t all = targets.guids + targets.dayz_ids;
    std::string_view what = all == 1 ? " GUID found" : " GUIDs found";
    if (targets.guids == 0) what = all == 1 ? " DayZ id found" : " DayZ ids found";
    if (targets.guids != 0 && targets.dayz_ids != 0) what = " GUIDs and DayZ ids found";
    return std::to_string(progress.found) + " of " + std::to_string(all) + std::string(what);
}

// "0:06", "12:40", "1:02:03".
std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, seconds) + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// The line's parts, the ones that may go first last: the share, the rate ("starting"
// before there is one), the time left, the GUIDs found.
struct ProgressParts {
    std::string share;
    std::string rate;
    std::string left;
    std::string found;
};

ProgressParts PartsOf(const GuidSearchProgress& progress, double seconds, SearchTargets guids) {
    ProgressParts parts;
    parts.share = std::to_string(Percent(progress)) + "% searched";
    if (progress.accounts_done == 0 || seconds <= 0) {
        parts.rate = "starting";
    } else {
        const double rate = static_cast<double>(progress.accounts_done) / seconds;
        const double left = static_cast<double>(progress.accounts_total - progress.accounts_done);
        parts.rate =
            std::to_string(static_cast<long long>(rate / 1e6 + 0.5)) + " million accounts/s";
        parts.left = Duration(left / rate) + " left";
    }
    parts.found = GuidsFound(progress, guids);
    return parts;
}

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text.append(", ");
        text.append(part);
    }
    return text;
}

}  // namespace

std::string SearchProgressText(const GuidSearchProgress& progress, double seconds,
                               SearchTargets guids) {
    const ProgressParts parts = PartsOf(progress, seconds, guids);
    return Joined({parts.share, parts.rate, parts.left, parts.found});
}

std::string FittedProgressText(const GuidSearchProgress& progress, double seconds,
                               SearchTargets guids, std::size_t columns) {
    const std::size_t limit = (columns == 0 ? kDefaultColumns : columns) - 1;
    const ProgressParts parts = PartsOf(progress, seconds, guids);
    std::string text;
    for (const std::string& shown :
         {Joined({parts.share, parts.rate, parts.left, parts.found}),
          Joined({parts.share, parts.left, parts.found}), Joined({parts.share, parts.found})}) {
        text.assign(kPrefix).append(shown);
        if (text.size() <= limit) return text;
    }
    text.resize(limit);  // ASCII only: a byte is a column
    return text;
}

std::string SearchExtentText(const GuidSearchProgress& progress, SearchTargets guids) {
    return std::to_string(Percent(progress)) + "% of the accounts searched, " +
           GuidsFound(progress, guids);
}

std::string SearchTimeEstimate(double rate_per_thread, unsigned threads) {
    const double rate = rate_per_thread * std::max(threads, 1u);
    const double seconds = std::ldexp(1.0, 32) / std::max(rate, 1.0);
    if (seconds < 90) {
        const long rounded = std::lround(std::max(seconds, 1.0));
        return "about " + std::to_string(rounded) + (rounded == 1 ? " second" : " seconds");
    }
    return "about " + std::to_string(std::lround(seconds / 60)) + " minutes";
}

ProgressLine::ProgressLine(std::function<void(std::string_view)> write, SearchTargets targets,
                           std::function<std::size_t()> columns)
    : write_(std::move(write)), targets_(targets), columns_(std::move(columns)) {}

std::size_t ProgressLine::Columns() const {
    const std::size_t columns = columns_ ? columns_() : 0;
    return columns == 0 ? kDefaultColumns : columns;
}

void ProgressLine::Show(const GuidSearchProgress& progress) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    Draw(progress, elapsed.count());
}

void ProgressLine::Draw(const GuidSearchProgress& progress, double seconds) {
    const std::size_t columns = Columns();
    std::string line = "\r" + FittedProgressText(progress, seconds, targets_, columns);
    // Blanks over what a longer line before left on screen, within the width: a narrower
    // terminal would wrap them.
    const std::size_t length = line.size() - 1;
    const std::size_t covered = std::min(shown_, columns - 1);
    if (length < covered) line.append(covered - length, ' ');
    shown_ = length;
    write_(line);
}

void ProgressLine::Erase() {
    if (shown_ == 0) return;
    // Built in place: GCC 12 warns of an overlapping copy in the chained concatenation.
    std::string blank(std::min(shown_, Columns() - 1) + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    write_(blank);
    shown_ = 0;
}

}  // namespace vessmark
