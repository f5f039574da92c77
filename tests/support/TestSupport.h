#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneTest {

// Root of the source tree (tests read fixtures from tests/data and start
// peers from tests/emulator).
std::string SourceDir();
std::string DataPath(const std::string& relative);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Runs a command through /bin/sh and returns its exit code; standard output
// (and standard error when mergeStderr) lands in *output when given.
int RunCommand(const std::string& command, std::string* output = nullptr, bool mergeStderr = false);
bool HaveProgram(const std::string& name);

// Points this process and the programs it starts at a session bus that is not
// there, when no bus was given. Without an address, Qt's D-Bus link starts
// the bus's launcher from a thread of its own, and a sanitized process forked
// from a thread can hang in the child before it runs the launcher (the
// allocator's lock was held by another thread), spinning on a core after the
// test has ended. Nothing of ours talks on the bus.
void KeepOffTheSessionBus();

// The exit code a test main returns for RUN_ALL_TESTS()'s `result`: 77,
// which CTest reports as "Skipped", when every case that ran was skipped.
int TestRunExitCode(int result);

// A TCP port on 127.0.0.1 that was free when asked.
int FreeTcpPort();
// Waits until something accepts TCP connections on host:port.
bool WaitForPort(const std::string& host, int port, std::chrono::milliseconds timeout);

// Runs the calling thread's Qt events until `done` holds (true) or `timeout`
// passed (false).
bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A child process (a peer server) started with execvp; killed and reaped
// when the object goes.
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& logFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    int pid() const { return m_pid; }
    bool running();
    // Asks the process to end (SIGTERM), then kills it when it has not ended
    // within two seconds.
    void stop();
    // Ends it at once (SIGKILL): it gets no chance to talk to anyone first.
    void kill();

private:
    int m_pid = -1;
};

} // namespace CorvaneTest
