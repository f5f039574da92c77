/*
 * Supplies what the tests share: fixture paths, temporary folders, shell commands, port and event
 * waits, and child processes. Peers are started as a ChildProcess, then polled with WaitForPort()
 * until they listen. A ChildProcess holds its pid only while the child is unreaped; -1 means there
 * is nothing to signal or wait for, so running(), stop() and kill() can follow each other in any
 * order.
 */
#include "TestSupport.h"

#include "ClosedTcpPort.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

namespace CorvaneTest {

std::string SourceDir()
{
    // A variable that is set but empty counts as unset, and the path compiled in is used.
    if (const char* env = std::getenv("CORVANE_SOURCE_DIR"); env && *env)
        return env;
    return CORVANE_SOURCE_DIR;
}

std::string DataPath(const std::string& relative)
{
    return SourceDir() + "/tests/data/" + relative;
}

TempDir::TempDir()
{
    QTemporaryDir dir(QDir::tempPath() + "/corvane-test-XXXXXX");
    // The QTemporaryDir is local and would delete the folder when this constructor returns;
    // ~TempDir() does the removal instead.
    dir.setAutoRemove(false);
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_path = dir.path().toStdString();
}

TempDir::~TempDir()
{
    QDir(QString::fromStdString(m_path)).removeRecursively();
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

int RunCommand(const std::string& command, std::string* output, bool mergeStderr)
{
    const std::string full = mergeStderr ? command + " 2>&1" : command;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n = 0;
    // Read to the end even when nobody wants the output: a command facing a full pipe would block,
    // and pclose() would wait for it.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output)
            output->append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A shell that did not exit normally gives -1, like a failed popen().
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& name)
{
    return RunCommand("command -v '" + name + "' >/dev/null 2>&1") == 0;
}

void KeepOffTheSessionBus()
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-tests/session-bus", 0);
}

// With 3 skipped and none passed the result is 77; one pass among them keeps it 0, and a failure
// keeps its own code.
int TestRunExitCode(int result)
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return 77;
    return result;
}

int FreeTcpPort()
{
    try {
        return ClosedTcpPort().port();
    } catch (const std::runtime_error&) {
        return -1;
    }
}

// `host` must be a numeric address, since inet_pton() looks up no names; a colon marks it as IPv6.
// The deadline is checked only between attempts.
bool WaitForPort(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool v6 = host.find(':') != std::string::npos;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, because the state of one whose connect() failed is
        // unspecified.
        const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        int rc = -1;
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<uint16_t>(port));
            ::inet_pton(AF_INET6, host.c_str(), &a.sin6_addr);
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        ::close(fd);
        if (rc == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The child leads a process group of its own, so that stop() and kill() also reach programs it
// starts. A failed exec shows up only as a child that ended with code 127; _exit() keeps it from
// running the parent's exit handlers and flushing its buffers a second time.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setpgid(0, 0);
        if (!logFile.empty()) {
            const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                ::close(fd);
            }
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // This reaps a child that has ended; its pid may then be reused, so it is forgotten at once.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

// The signal goes to the group and to the pid as well, because the child may not have reached its
// setpgid() yet. The wait is 100 rounds of 20 ms, the two seconds promised.
void ChildProcess::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGTERM);
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill();
}

// SIGKILL cannot be caught or ignored, so the wait for the child has no time limit. Afterwards the
// destructor finds nothing left to do.
void ChildProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace CorvaneTest
