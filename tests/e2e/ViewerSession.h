#pragma once
// One run of the viewer for a scenario: a fresh folder (the program's
// `public`, home and hook socket), the program under Xvfb, the hook client,
// and the steps an operator takes on the start-up screens. Screenshots go to
// the test's output folder as <prefix>-<name>.png and are checked not blank.

#include "HookClient.h"
#include "ViewerProcess.h"

#include <TestSupport.h>

#include <QString>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

std::string ViewerProgram();

class ViewerSession
{
public:
    // `followRestarts`: the program may restart itself (see followRestart).
    explicit ViewerSession(std::string prefix, bool followRestarts = false);
    ~ViewerSession();

    // Starts (or starts again, on the same data folder) the program and
    // connects to its hook.
    bool start();
    // An environment variable for the program's next starts.
    void setEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }
    // Another copy of the built program for the next starts (a copy in a
    // folder of the test's, for files the program reads beside itself).
    void setProgram(std::string program) { m_program = std::move(program); }
    // A command the program's next starts go through (ViewerProcess::Paths).
    void setLauncher(std::vector<std::string> launcher) { m_launcher = std::move(launcher); }
    // Closes the program through its exit dialog; its exit code (-1: did not
    // end in time).
    int closeByExitDialog(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The program's exit code once it ended by itself (-1: not in time).
    int waitForExit(std::chrono::milliseconds timeout) { return m_process.waitForExit(timeout); }
    // Stops the program, and the instance a restart started.
    void kill();

    // After the program was asked to restart itself: waits until its
    // instance ended and a new one, started with "--restart", shows its
    // window, and connects the hook to that one. Needs `followRestarts`.
    bool followRestart(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // The running instances of this session's program that were started
    // with "--restart" (process ids).
    std::vector<int> restartedInstances() const;
    // The process id of the instance the hook talks to (0: unknown).
    int viewerPid() const { return m_viewerPid; }

    HookClient& hook() { return m_hook; }
    // The window's current main view: "agreement", "firstRun", "login" or
    // "monitoring".
    bool waitForView(const QString& view, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    QString currentView();

    // The start-up screens, as an operator goes through them.
    bool acceptAgreement();
    bool setFirstRunPassword(const QString& password);
    // A first start on a fresh data folder: starts the program, accepts the
    // agreement, gives "admin" `password` and logs in up to the monitoring
    // view; error() names the step that failed.
    bool startAsNewAdministrator(const QString& password);
    // Types id and password and presses "Login"; waits until the login
    // screen is answered (monitoring view or the error dialog).
    bool submitLogin(const QString& id, const QString& password);
    // The error dialog's text, once shown (empty: none within the timeout).
    QString waitForLoginError(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool closeLoginError();

    // Grabs the window into <output>/<prefix>-<name>.png; false when it could
    // not or the picture is blank (one colour).
    // `window`: a window's object name; empty: the main window.
    bool screenshot(const std::string& name, const QString& window = {});
    // Whether a window of that object name is shown.
    bool windowShown(const QString& objectName);
    std::string screenshotPath(const std::string& name) const;

    std::string error() const { return m_error; }
    // The program's log (standard output and error), last `bytes`.
    std::string logTail(std::size_t bytes = 6000) const;
    const std::string& folder() const { return m_dir.path(); }
    // One answer of the core's management database, read with the sqlite3
    // tool (its trailing line breaks dropped).
    std::string query(const std::string& sql) const;

private:
    bool fail(const std::string& why);

    int readPidFile() const;

    std::string m_prefix;
    bool m_followRestarts = false;
    int m_viewerPid = 0;
    std::map<std::string, std::string> m_environment;
    std::vector<std::string> m_launcher;
    std::string m_program = ViewerProgram();
    TempDir m_dir;
    ViewerProcess m_process;
    HookClient m_hook;
    std::string m_error;
};

std::string OutputFolder();

} // namespace CorvaneTest
