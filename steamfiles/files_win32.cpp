#include <windows.h>

#include <string>

#include "base/handles.h"
#include "base/wide.h"
#include "steamfiles/files.h"
#include "steamfiles/keyvalues.h"

namespace vessmark {
namespace {

[[noreturn]] void FailWithError(const std::string& path, std::string_view what, DWORD error) {
    ThrowSteamFileError(path, 0,
                        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? std::string("not found")
                            : std::string(what) + " (error " + std::to_string(error) + ")");
}

}  // namespace

bool PathExists(const std::string& path) {
    return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

SteamFileText ReadSteamFileWithTime(const std::string& path) {
    // CreateFileW refuses a folder only with a generic "access denied".
    if (IsDirectory(path)) ThrowSteamFileError(path, 0, "not a regular file");
    // Read access only, and every kind of sharing: Steam may write, replace or delete
    // the file while it is open here, and is never refused for it.
    const unique_hfile file(CreateFileW(ToWide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) FailWithError(path, "cannot be opened", GetLastError());
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        ThrowSteamFileError(path, 0, "not a regular file");

    SteamFileText result;
    if (FILETIME written{}; GetFileTime(file.get(), nullptr, nullptr, &written)) {
        result.written = static_cast<std::int64_t>(
            ULARGE_INTEGER{{written.dwLowDateTime, written.dwHighDateTime}}.QuadPart);
    }

    constexpr DWORD kChunk = 64 * 1024;
    std::string& content = result.text;
    for (;;) {
        const std::size_t had = content.size();
        content.resize(had + kChunk);
        DWORD count = 0;
        if (!ReadFile(file.get(), content.data() + had, kChunk, &count, nullptr)) {
            FailWithError(path, "cannot be read", GetLastError());
        }
        content.resize(had + count);
        if (content.size() > kMaxKeyValuesFileSize)
            ThrowSteamFileError(path, 0, "larger than 16 MiB");
        if (count == 0) return result;
    }
}

}  // namespace vessmark
