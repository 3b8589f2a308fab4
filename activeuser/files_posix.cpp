#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "activeuser/files.h"
#include "activeuser/keyvalues.h"
#include "base/unique_fd.h"

namespace vessmark {
namespace {

[[noreturn]] void FailWithErrno(const std::string& path, std::string_view what) {
    const int error = errno;
    ThrowSteamFileError(path, 0,
                        error == ENOENT ? std::string("not found")
                                        : std::string(what) + ": " + std::strerror(error));
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string ReadSteamFile(const std::string& path) {
    // Non-blocking, so a FIFO where the file should be does not wait for a writer; the
    // check below then refuses it.
    const unique_fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) FailWithErrno(path, "cannot be opened");
    struct stat status {};
    if (fstat(file.get(), &status) != 0) FailWithErrno(path, "cannot be read");
    if (!S_ISREG(status.st_mode)) ThrowSteamFileError(path, 0, "not a regular file");

    constexpr std::size_t kChunk = 64 * 1024;
    std::string content;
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
        if (count == 0) return content;
    }
}

}  // namespace vessmark
