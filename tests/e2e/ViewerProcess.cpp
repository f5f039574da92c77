#include "ViewerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace CorvaneTest {

ViewerProcess::~ViewerProcess()
{
    stop();
}

bool ViewerProcess::start(const std::string& program, const Paths& paths,
                          const std::map<std::string, std::string>& extraEnv)
{
    stop();
    m_exitCode = -1;
    const std::string tmp = paths.home + "/tmp";
    const std::string runtime = paths.home + "/runtime";
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(paths.publicFolder);
    ::chmod(runtime.c_str(), 0700);

    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // The test runs with the offscreen platform; the program draws on Xvfb
    // with Qt Quick's software renderer, as it does on a desktop without a
    // graphics device when the variable asks for it (software OpenGL draws
    // every layer of the whole window for each new picture of any tile, the
    // software renderer only the changed rectangles), and a private
    // temporary folder keeps its single-instance segment apart from any
    // other viewer on the machine.
    env["QT_QPA_PLATFORM"] = "xcb";
    env["QT_QUICK_BACKEND"] = "software";
    env["LIBGL_ALWAYS_SOFTWARE"] = "1";
    env["public"] = paths.publicFolder;
    env["HOME"] = paths.home;
    env["TMPDIR"] = tmp;
    env["XDG_RUNTIME_DIR"] = runtime;
    env["CORVANE_TEST_HOOK"] = paths.hookSocket;
    // Test machines run as root, where Chromium's sandbox refuses to start
    // and takes the program down the moment a web page tile opens.
    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    env.erase("XDG_CONFIG_HOME");
    env.erase("XDG_DATA_HOME");
    env.erase("XDG_CACHE_HOME");
    for (const auto& [name, value] : extraEnv)
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);

    // A fixed 96 dpi: one window pixel per logical pixel, as the test reads
    // item positions.
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1920x1200x24 -dpi 96 -nolisten tcp"};
    if (paths.followRestarts) {
        // A restart ends the program and leaves a detached new instance,
        // which writes its pid into the data folder: xvfb-run (and so the
        // display) waits for it, and for any instance that one starts.
        const char* script = R"(first=""
"$@" &
first=$!
wait "$first"
code=$?
pidfile="$public/Documents/CorvaneViewer/viewer.pid"
tries=0
while [ "$tries" -lt 600 ]; do
  pid=$(cat "$pidfile" 2>/dev/null)
  if [ -n "$pid" ] && [ "$pid" != "$first" ] && kill -0 "$pid" 2>/dev/null; then
    while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
    first=$pid
    tries=0
    continue
  fi
  tries=$((tries + 1))
  sleep 0.1
done
exit "$code")";
        argv.insert(argv.end(), {"sh", "-c", script, "sh"});
    }
    argv.insert(argv.end(), paths.launcher.begin(), paths.launcher.end());
    argv.push_back(program);
    argv.insert(argv.end(), paths.arguments.begin(), paths.arguments.end());
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(paths.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(m_pid, m_pid);
    return true;
}

bool ViewerProcess::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return false;
    }
    return true;
}

int ViewerProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_exitCode;
}

void ViewerProcess::stop()
{
    if (!running())
        return;
    ::kill(-m_pid, SIGTERM);
    if (waitForExit(std::chrono::seconds(10)) >= 0)
        return;
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace CorvaneTest
