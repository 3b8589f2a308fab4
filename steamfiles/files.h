#pragma once
// Steam's files as this program reads them: for reading only, never written or created,
// and on Windows opened so that a running Steam can still write, rename or delete them.
// Paths are UTF-8.

#include <cstdint>
#include <string>

namespace vessmark {

// Whether anything (a file, a folder) is at path; whether a folder, or a link to one, is.
// Nothing is there when no entry has that name or a part of the path is not a folder.
// Throws ESteamFileError naming path when that cannot be told (a folder on the way this
// user may not search, a loop of links): such a place is not "not found".
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

struct SteamFileText {
    std::string text;
    std::int64_t written = 0;  // when last written, in the system's own units: only compared
};

// The whole of a regular file of at most kMaxKeyValuesFileSize bytes, and when it was
// last written. Throws ESteamFileError naming the file when it cannot be opened or read,
// is not a regular file, or is larger. Never trusts a size the system reports: reads
// until the end or just past the limit.
SteamFileText ReadSteamFileWithTime(const std::string& path);

inline std::string ReadSteamFile(const std::string& path) {
    return ReadSteamFileWithTime(path).text;
}

}  // namespace vessmark
