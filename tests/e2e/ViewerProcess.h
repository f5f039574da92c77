#pragma once
// The built CorvaneViewer, started under `xvfb-run -a` in a process group of
// its own (xvfb-run, Xvfb and the program), with its data folder, temporary
// folder, home and hook socket inside one test folder. Stopping kills the
// whole group; a clean end is awaited with `waitForExit`.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace CorvaneTest {

class ViewerProcess
{
public:
    struct Paths
    {
        std::string publicFolder; // the program's `public` (data under Documents/CorvaneViewer)
        std::string home;         // HOME and the temporary folder live here
        std::string hookSocket;
        std::string log;
        // The program's arguments.
        std::vector<std::string> arguments{"--disable-flog"};
        // Keeps the display up after the program ends while the instance it
        // started for a restart runs (the program's "viewer.pid" in its data
        // folder names it); see ViewerSession::followRestart.
        bool followRestarts = false;
        // A command the program is started through, inside the display
        // (umockdev-run and its options, ending with "--"); empty: none.
        std::vector<std::string> launcher;
    };

    ViewerProcess() = default;
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    bool start(const std::string& program, const Paths& paths, const std::map<std::string, std::string>& extraEnv = {});
    bool running();
    // The program's exit code once it ended by itself (-1: not in time;
    // 128+N: killed by signal N).
    int waitForExit(std::chrono::milliseconds timeout);
    void stop();

private:
    int m_pid = -1;
    int m_exitCode = -1;
};

} // namespace CorvaneTest
