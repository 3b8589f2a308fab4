#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"
#include "steamfiles/files.h"
#include "steamfiles/keyvalues.h"

namespace vessmark {
namespace {

[[noreturn]] void FailWithErrno(const std::string& path, std::string_view what) {
    const int error = errno;
    ThrowSteamFileError(path, 0,
                        error == ENOENT ? std::string("not found")
                                        : std::string(what) + ": " + std::strerror(error));
}

// What stat says of path: nothing there, or whether a folder is. Any other failure is
// said with its cause; counted as "nothing there" it would turn into "not found".
bool LookAt(const std::string& path, struct stat& status) {
    if (stat(path.c_str(), &status) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    FailWithErrno(path, "cannot be looked at");
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat status {};
    return LookAt(path, status);
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return LookAt(path, status) && S_ISDIR(status.st_mode);
}

SteamFileText ReadSteamFileWithTime(const std::string& path) {
    // Non-blocking, so a FIFO where the file should be does not wait for a writer; the
    // check below then refuses it.
    const unique_fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) FailWithErrno(path, "cannot be opened");
    struct stat status {};
    if (fstat(file.get(), &status) != 0) FailWithErrno(path, "cannot be read");
    if (!S_ISREG(status.st_mode)) ThrowSteamFileError(path, 0, "not a regular file");

    constexpr std::size_t kChunk = 64 * 1024;
    SteamFileText result;
    result.written =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    std::string& content = result.text;
    for (;;) {
        const std::size_t had = content.size();
        content.resize(had + kChunk);
        const ssize_t count = read(file.get(), content.data() + had, kChunk);
        if (count < 0) {
            content.resize(had);
            if (errno == EINTR) continue;
            FailWithErrno(path, "cannot be read");
        }
        content.resize(had + static_cast<std::size_t>(count));
        if (content.size() > kMaxKeyValuesFileSize)
            ThrowSteamFileError(path, 0, "larger than 16 MiB");
        if (count == 0) return result;
    }
}

}  // namespace vessmark
