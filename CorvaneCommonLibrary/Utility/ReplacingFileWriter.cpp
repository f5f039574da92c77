#include "ReplacingFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane {

namespace {

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

std::string SystemText(int code)
{
    return std::strerror(code);
}

} // namespace

bool ReplacingFileWriter::Write(const std::string& path, const char* data, std::size_t size, std::string* error)
{
    if (path.empty() || path.back() == '/')
        return Fail(error, "no file name");
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Fail(error, "the folder does not exist");
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return Fail(error, "a folder has that name");

    // A name of our own beside the target; O_EXCL and O_NOFOLLOW: made here,
    // never something that was already there.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(error, SystemText(errno));
    auto discard = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(error, SystemText(code));
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return discard(errno);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return discard(n < 0 ? errno : ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return discard(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return Fail(error, SystemText(code));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return Fail(error, SystemText(code));
    }
    return true;
}

} // namespace Corvane
