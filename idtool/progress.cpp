#include "idtool/progress.h"

#include <algorithm>
#include <cstdio>

namespace vessmark {

namespace {

int Percent(const GuidSearchProgress& progress) {
    if (progress.accounts_total == 0) return 100;
    return static_cast<int>(progress.accounts_done * 100 / progress.accounts_total);
}

std::string GuidsFound(const GuidSearchProgress& progress, std::size_t guids) {
    return std::to_string(progress.found) + " of " + std::to_string(guids) +
           (guids == 1 ? " GUID found" : " GUIDs found");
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

}  // namespace

std::string SearchProgressText(const GuidSearchProgress& progress, double seconds,
                               std::size_t guids) {
    std::string text = std::to_string(Percent(progress)) + "% searched, ";
    if (progress.accounts_done == 0 || seconds <= 0) {
        text.append("starting, ");
    } else {
        const double rate = static_cast<double>(progress.accounts_done) / seconds;
        const double left = static_cast<double>(progress.accounts_total - progress.accounts_done);
        text.append(std::to_string(static_cast<long long>(rate / 1e6 + 0.5)))
            .append(" million accounts/s, ")
            .append(Duration(left / rate))
            .append(" left, ");
    }
    return text + GuidsFound(progress, guids);
}

std::string SearchExtentText(const GuidSearchProgress& progress, std::size_t guids) {
    return std::to_string(Percent(progress)) + "% of the accounts searched, " +
           GuidsFound(progress, guids);
}

ProgressLine::ProgressLine(std::function<void(std::string_view)> write, std::size_t guids)
    : write_(std::move(write)), guids_(guids) {}

void ProgressLine::Show(const GuidSearchProgress& progress) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    std::string line = "\rvessmark-id: " + SearchProgressText(progress, elapsed.count(), guids_);
    // Blanks over what a longer line before left on screen.
    const std::size_t length = line.size();
    if (length < shown_) line.append(shown_ - length, ' ');
    shown_ = length;
    write_(line);
}

void ProgressLine::Erase() {
    if (shown_ == 0) return;
    // Built in place: GCC 12 warns of an overlapping copy in the chained concatenation.
    std::string blank(shown_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    write_(blank);
    shown_ = 0;
}

}  // namespace vessmark
