#pragma once
// Steam's files as this program reads them: for reading only, never written or created,
// and on Windows opened so that a running Steam can still write, rename or delete them.
// Paths are UTF-8.

#include <string>

namespace vessmark {

// Whether anything (a file, a folder) is at path.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// The whole of a regular file of at most kMaxKeyValuesFileSize bytes. Throws
// ESteamFileError naming the file when it cannot be opened or read, is not a regular
// file, or is larger. Never trusts a size the system reports: reads until the end or
// just past the limit.
std::string ReadSteamFile(const std::string& path);

}  // namespace vessmark
