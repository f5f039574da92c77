/*
 * An exclusive flock on a file in the temporary directory, whose name both sides must share. A
 * second lock on the same file waits even within one process.
 */
#include "MachineLock.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>

namespace CorvaneTest {

MachineLock::MachineLock(const std::string& name)
    : MachineLock(AtPath{}, QDir::tempPath().toStdString() + "/corvane-test-" + name + ".lock")
{
}

MachineLock::MachineLock(AtPath, const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw std::runtime_error("cannot open the lock file " + path);
    while (::flock(m_fd, LOCK_EX) != 0) {
        // A signal only interrupts the wait, so it is resumed.
        if (errno != EINTR) {
            ::close(m_fd);
            throw std::runtime_error("cannot take the lock " + path);
        }
    }
}

MachineLock::~MachineLock()
{
    // Closing the file releases the lock.
    ::close(m_fd);
}

} // namespace CorvaneTest
