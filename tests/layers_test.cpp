// The program's folders are layers, and includes run one way: down. This reads every
// #include "..." line of the program's sources and fails, naming the file and line, on
// one that reaches a folder its own may not include.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vessmark {
namespace {

namespace fs = std::filesystem;

struct Arrow {
    std::string_view from;
    std::string_view to;  // a folder, or one file of it
};

// The allowed arrows, top to bottom. A folder may include itself, whatever an arrow
// points at, and whatever that may include in turn. Above identity/ only its identity.h
// is seen (MD5 is its own business; the GUID search, which runs MD5's steps itself, sees
// their constants); identity/ sees only the portable part of base/.
constexpr Arrow kArrows[] = {
    {"main", "window"},
    {"window", "winui"},
    {"window", "activeuser"},
    {"window", "identity/identity.h"},
    {"web", "convert"},
    {"web", "guidsearch"},
    {"idtool", "convert"},
    {"idtool", "community"},
    {"idtool", "guidsearch"},
    {"idtool", "steamfiles"},
    {"idtool", "activeuser"},
    {"idtool", "identity/identity.h"},
    {"community", "convert"},
    {"community", "base"},
    {"guidsearch", "identity/identity.h"},
    {"guidsearch", "identity/md5_constants.h"},
    {"guidsearch", "identity/sha256.h"},
    {"guidsearch", "identity/sha256_constants.h"},
    {"convert", "identity/identity.h"},
    {"convert", "identity/dayz_id.h"},
    {"convert", "identity/sha256.h"},
    {"convert", "base/ascii.h"},
    {"convert", "base/decimal.h"},
    {"convert", "base/utf8.h"},
    {"steamfiles", "identity/identity.h"},
    {"steamfiles", "base"},
    {"activeuser", "identity/identity.h"},
    {"activeuser", "base"},
    {"winui", "base"},
    {"identity", "base/exception.h"},
    {"identity", "base/utf8.h"},
    {"identity", "base/ascii.h"},
    {"identity", "base/decimal.h"},
};

// Folders that are not layers of the program: they may include any of them.
constexpr std::string_view kOutside[] = {"tests", "bench",   "fuzz", "build",
                                         "cmake", "scripts", "docs"};

std::string_view FolderOf(std::string_view path) {
    return path.substr(0, path.find('/'));
}

// Whether from may include target ("folder/file.h"), following arrows down.
bool MayInclude(std::string_view from, std::string_view target) {
    if (FolderOf(target) == from) return true;
    for (const Arrow& arrow : kArrows) {
        if (arrow.from != from) continue;
        if (arrow.to == target || arrow.to == FolderOf(target)) return true;
        const bool to_folder = arrow.to.find('/') == std::string_view::npos;
        if (to_folder && MayInclude(arrow.to, target)) return true;
    }
    return false;
}

struct Include {
    std::string file;
    int line = 0;
    std::string target;
};

// The quoted includes of the program's sources under root, with paths from the top.
// A name without a folder is a file beside the includer.
std::vector<Include> ProgramIncludes(const fs::path& root, std::set<std::string>& folders) {
    std::vector<Include> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = it->path().lexically_relative(root);
        const std::string folder = relative.begin()->string();
        const std::string name = it->path().filename().string();
        const bool outside =
            it->is_directory() &&
            std::find(std::begin(kOutside), std::end(kOutside), name) != std::end(kOutside);
        if (outside || name.starts_with('.')) {
            it.disable_recursion_pending();  // build trees and prefixes hold many files
            continue;
        }
        const std::string extension = relative.extension().string();
        const bool in_a_folder = std::next(relative.begin()) != relative.end();
        if (!it->is_regular_file() || !in_a_folder ||
            (extension != ".h" && extension != ".cpp" && extension != ".in")) {
            continue;
        }
        folders.insert(folder);
        std::ifstream source(it->path());
        std::string text;
        for (int number = 1; std::getline(source, text); ++number) {
            std::string_view line(text);
            line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
            if (!line.starts_with('#')) continue;
            line.remove_prefix(1);
            line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
            if (!line.starts_with("include")) continue;
            const std::size_t open = line.find('"');
            const std::size_t close = line.find('"', open + 1);
            if (open == std::string_view::npos || close == std::string_view::npos) continue;
            std::string target(line.substr(open + 1, close - open - 1));
            if (target.find('/') == std::string::npos) target = folder + "/" + target;
            found.push_back({relative.generic_string(), number, target});
        }
    }
    return found;
}

// Every wrong-way include in the tree, one line each: "file:line: includes target".
std::vector<std::string> WrongWayIncludes(const fs::path& root) {
    std::set<std::string> folders;
    std::vector<std::string> faults;
    for (const Include& include : ProgramIncludes(root, folders)) {
        const std::string from(FolderOf(include.file));
        if (!MayInclude(from, include.target)) {
            faults.push_back(include.file + ":" + std::to_string(include.line) + ": includes " +
                             include.target + ", which " + from + "/ may not include");
        }
    }
    for (const std::string& folder : folders) {
        const bool known =
            folder == "base" || std::any_of(std::begin(kArrows), std::end(kArrows),
                                            [&](const Arrow& a) { return a.from == folder; });
        if (!known) faults.push_back(folder + "/: a folder with sources but no row of arrows");
    }
    return faults;
}

TEST(Layers, IncludesRunOneWayDown) {
    const std::vector<std::string> faults = WrongWayIncludes(VESSMARK_SOURCE_DIR);
    std::string report;
    for (const std::string& fault : faults) report += fault + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

TEST(Layers, TheTableAllowsWhatItShouldAndNoMore) {
    const struct {
        std::string_view from, target;
        bool allowed;
    } cases[] = {
        {"main", "window/uMain.h", true},
        {"main", "winui/application.h", true},  // through window/
        {"window", "winui/layout.h", true},
        {"winui", "window/layout.h", false},
        {"winui", "identity/identity.h", false},
        {"winui", "base/handles.h", true},
        {"activeuser", "winui/handles.h", false},
        {"activeuser", "base/handles.h", true},
        {"activeuser", "steamfiles/steamfiles.h", false},
        {"steamfiles", "activeuser/activeuser.h", false},
        {"steamfiles", "base/handles.h", true},
        {"window", "steamfiles/steamfiles.h", false},
        {"community", "convert/text.h", true},
        {"community", "base/decimal.h", true},
        {"community", "idtool/cli.h", false},
        {"community", "steamfiles/steamfiles.h", false},
        {"convert", "community/http.h", false},
        {"idtool", "community/profile_names.h", true},
        {"idtool", "steamfiles/steamfiles.h", true},
        {"idtool", "identity/identity.h", true},
        {"idtool", "convert/line_converter.h", true},
        {"web", "convert/line_converter.h", true},
        {"web", "identity/identity.h", true},  // through convert/
        {"web", "guidsearch/targets.h", true},
        {"web", "idtool/cli.h", false},
        {"web", "activeuser/activeuser.h", false},
        {"convert", "identity/identity.h", true},
        {"convert", "identity/md5.h", false},
        {"convert", "idtool/cli.h", false},
        {"convert", "activeuser/activeuser.h", false},
        {"convert", "base/utf8.h", true},
        {"idtool", "identity/md5.h", false},
        {"idtool", "base/exception.h", true},  // through activeuser/ or steamfiles/
        {"idtool", "window/refresh.h", false},
        {"idtool", "guidsearch/guidsearch.h", true},
        {"guidsearch", "identity/identity.h", true},
        {"guidsearch", "identity/md5.h", false},
        {"guidsearch", "identity/md5_constants.h", true},
        {"guidsearch", "idtool/cli.h", false},
        {"identity", "base/exception.h", true},
        {"identity", "base/handles.h", false},
        {"identity", "base/wide.h", false},
        {"identity", "base/decimal.h", true},
        {"identity", "activeuser/activeuser.h", false},
        {"base", "identity/identity.h", false},
        {"base", "base/utf8.h", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayInclude(c.from, c.target), c.allowed) << c.from << " -> " << c.target;
    }
}

}  // namespace
}  // namespace vessmark
