/*
 * Drives one viewer run for a scenario: the program is started in a private folder, operated
 * through its test hook, and ended with whatever instances it restarted into. Starting launches
 * the process, connects the hook and then waits for a view; the start-up steps each wait for their
 * own screen before acting, so they can be chained in screen order. The steps share the folder,
 * the hook connection and the last error text. A restart leaves the original process group, so the
 * new instance is found through the pid file and /proc instead.
 */
#include "ViewerSession.h"

#include "ScreenWords.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace CorvaneTest {

std::string OutputFolder()
{
    // Made on each call, so a path built from the result can be written to at once; an existing
    // folder is left as it is.
    std::filesystem::create_directories(CORVANE_E2E_OUTPUT);
    return CORVANE_E2E_OUTPUT;
}

std::string ViewerProgram()
{
    return CORVANE_VIEWER_PROGRAM;
}

ViewerSession::ViewerSession(std::string prefix, bool followRestarts)
    : m_prefix(std::move(prefix))
    , m_followRestarts(followRestarts)
{
}

namespace {

// The strings of a /proc file of NUL-separated entries (empty when the
// process is gone).
std::vector<std::string> NullSeparated(const std::string& path)
{
    // A file that cannot be opened makes the first read fail, which yields the empty list without
    // a separate check.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> entries;
    std::string entry;
    // A closing NUL adds no extra entry: "a\0b\0" gives "a" and "b". Empty entries between two
    // NULs are kept.
    while (std::getline(in, entry, '\0'))
        entries.push_back(entry);
    return entries;
}

// A process's arguments (empty when it is gone).
std::vector<std::string> CommandLine(int pid)
{
    return NullSeparated("/proc/" + std::to_string(pid) + "/cmdline");
}

// The first argument has to equal the program's path exactly. The xvfb-run and shell processes
// around the viewer carry that path only as a later argument, so they do not match.
bool IsViewer(int pid)
{
    const std::vector<std::string> args = CommandLine(pid);
    return !args.empty() && args.front() == ViewerProgram();
}

} // namespace

// Gives 0 when the file is absent or does not begin with a number; callers take 0 as "no pid yet".
int ViewerSession::readPidFile() const
{
    std::ifstream in(m_dir.file("public") + "/Documents/CorvaneViewer/viewer.pid");
    int pid = 0;
    in >> pid;
    return pid;
}

std::vector<int> ViewerSession::restartedInstances() const
{
    // Other scenarios' programs may run beside this one: an instance is this
    // session's when it was given this session's data folder.
    const std::string ours = "public=" + m_dir.file("public");
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Processes are the purely numeric entries of /proc; names such as "self" or "meminfo" are
        // skipped, which also keeps std::stoi from throwing.
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        const std::vector<std::string> args = CommandLine(pid);
        if (args.empty() || args.front() != ViewerProgram()
            || std::find(args.begin(), args.end(), "--restart") == args.end())
            continue;
        // Read only for processes that already passed the command line test. A process that ended
        // in between gives an empty list and is not counted.
        const std::vector<std::string> environment = NullSeparated("/proc/" + name + "/environ");
        if (std::find(environment.begin(), environment.end(), ours) != environment.end())
            pids.push_back(pid);
    }
    return pids;
}

bool ViewerSession::followRestart(std::chrono::milliseconds timeout)
{
    if (!m_followRestarts)
        return fail("the session does not follow restarts");
    // The connection belongs to the instance that is ending; the new one is reached through a
    // fresh connection to the same socket path.
    m_hook.disconnect();
    // Tells a pid file not yet rewritten from a new one: with 4100 running, the wait goes on while
    // the file says 4100 and can end once it says 4200.
    const int before = m_viewerPid;
    int next = 0;
    const bool started = HookClient::waitFor(
        [&] {
            const int pid = readPidFile();
            // Besides a missing or old pid, this turns away a number whose process is gone or is
            // another program.
            if (pid <= 0 || pid == before || !IsViewer(pid))
                return false;
            const std::vector<std::string> args = CommandLine(pid);
            if (std::find(args.begin(), args.end(), "--restart") == args.end())
                return false;
            next = pid;
            return true;
        },
        timeout);
    if (!started)
        return fail("no instance started with --restart wrote its pid");
    // Stored before connecting, so a second restart is compared with this instance and not with
    // the first.
    m_viewerPid = next;
    if (!m_hook.connectTo(QString::fromStdString(m_dir.file("hook.sock")), std::chrono::seconds(120)))
        return fail("the restarted program's test hook did not answer");
    if (!HookClient::waitFor([&] { return !currentView().isEmpty(); }, std::chrono::seconds(60)))
        return fail("the restarted program showed no window");
    return true;
}

ViewerSession::~ViewerSession()
{
    // Runs before the members are destroyed, so the processes are dealt with while the session's
    // folder object still exists.
    kill();
}

// The result is false in every case, so a step can report and return in one statement. A later
// call replaces the earlier text: when a step wraps a failed waitForView, the step's own message
// is the one kept.
bool ViewerSession::fail(const std::string& why)
{
    m_error = why + (m_hook.lastError().isEmpty() ? "" : " (" + m_hook.lastError().toStdString() + ")");
    return false;
}

bool ViewerSession::start()
{
    m_hook.disconnect();
    ViewerProcess::Paths paths;
    paths.publicFolder = m_dir.file("public");
    paths.home = m_dir.file("home");
    paths.hookSocket = m_dir.file("hook.sock");
    paths.log = m_dir.file("viewer.log");
    paths.followRestarts = m_followRestarts;
    // A socket file left by an earlier start on this folder would otherwise still be there while
    // the new program comes up. Removing a missing file is no error.
    std::filesystem::remove(paths.hookSocket);
    // The program's own leak report at exit is not what this test checks
    // (the libraries' tests do); an ended program must end with its own code.
    std::map<std::string, std::string> environment = m_environment;
    // Set after the copy, so it replaces an ASAN_OPTIONS value given through setEnvironment.
    environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    paths.launcher = m_launcher;
    // A preloading launcher (umockdev-run) puts its library before the
    // sanitizer's runtime.
    if (!m_launcher.empty())
        environment["ASAN_OPTIONS"] += ":verify_asan_link_order=0";
    // Success here means only that the fork worked. If the command cannot be executed, the child
    // exits with 127 and the failure shows up as a hook that does not answer.
    if (!m_process.start(m_program, paths, environment))
        return fail("the program could not be started");
    if (!m_hook.connectTo(QString::fromStdString(paths.hookSocket), std::chrono::seconds(120)))
        return fail("the program's test hook did not answer");
    // The first window's document is loaded once the window manager ran.
    if (!HookClient::waitFor([&] { return !currentView().isEmpty(); }, std::chrono::seconds(60)))
        return fail("no window showed");
    // The program wrote its pid before it listened on the hook.
    m_viewerPid = readPidFile();
    return true;
}

void ViewerSession::kill()
{
    m_hook.disconnect();
    m_process.stop();
    // An instance a restart started left the process group; it is ended by
    // its own id, once its command line and data folder show it is ours.
    const std::vector<int> restarted = restartedInstances();
    for (const int pid : restarted)
        ::kill(pid, SIGTERM);
    // Up to ten seconds for a clean end. The list is then built anew, so SIGKILL goes only to
    // processes that still match, not to a pid that was freed meanwhile.
    HookClient::waitFor([&] { return restartedInstances().empty(); }, std::chrono::seconds(10));
    for (const int pid : restartedInstances())
        ::kill(pid, SIGKILL);
    m_viewerPid = 0;
}

// A result of -1 covers a button that could not be clicked, a dialog that did not open and a
// timeout; error() tells them apart.
int ViewerSession::closeByExitDialog(std::chrono::milliseconds timeout)
{
    if (!m_hook.click("headerCloseButton")) {
        fail("the header's close button could not be clicked");
        return -1;
    }
    if (!HookClient::waitFor([&] { return m_hook.shown("exitProgramButton"); }, std::chrono::seconds(10))) {
        fail("the exit dialog did not open");
        return -1;
    }
    screenshot("exit-dialog");
    m_hook.click("exitProgramButton");
    m_hook.disconnect();
    const int code = m_process.waitForExit(timeout);
    if (code < 0)
        fail("the program did not end");
    return code;
}

// Empty as long as the hook gives no view name; start() and followRestart() poll for a non-empty
// value as the sign that a window is there.
QString ViewerSession::currentView()
{
    return m_hook.windowProperty("currentView").toString();
}

bool ViewerSession::waitForView(const QString& view, std::chrono::milliseconds timeout)
{
    if (HookClient::waitFor([&] { return currentView() == view; }, timeout))
        return true;
    return fail("the window shows \"" + currentView().toStdString() + "\", not \"" + view.toStdString() + "\"");
}

bool ViewerSession::acceptAgreement()
{
    if (!waitForView("agreement") || !HookClient::waitFor([&] { return m_hook.shown("agreeAllCheckBox"); },
                                                         std::chrono::seconds(30)))
        return fail("the agreement is not shown");
    if (!screenshot("agreement"))
        return false;
    // "I agree to all" ticks the required box and the optional one.
    if (!m_hook.click("agreeAllCheckBox"))
        return fail("\"I agree to all\" could not be clicked");
    // Both boxes are read back, since OK might be enabled with only the required one ticked.
    if (!m_hook.get("agreeLicenseCheckBox", "checked").toBool()
        || !m_hook.get("agreeCollectingCheckBox", "checked").toBool())
        return fail("\"I agree to all\" did not tick both boxes");
    if (!m_hook.get("agreementOkButton", "enabled").toBool())
        return fail("OK stays disabled with the agreement ticked");
    if (!screenshot("agreement-accepted") || !m_hook.click("agreementOkButton"))
        return fail("OK could not be clicked");
    // Returns after the click without waiting for the next screen; the following step does that
    // with its own waitForView.
    return true;
}

bool ViewerSession::setFirstRunPassword(const QString& password)
{
    if (!waitForView("firstRun") || !HookClient::waitFor([&] { return m_hook.shown("initialPasswordField"); },
                                                        std::chrono::seconds(30)))
        return fail("the first-run screen is not shown");
    if (!m_hook.type("initialPasswordField", password) || !m_hook.type("initialConfirmField", password))
        return fail("the first-run password could not be typed");
    if (m_hook.get("initialPasswordField", "text").toString() != password)
        return fail("the password field did not take the typed text");
    // The button is polled for up to five seconds rather than read once, and the rating text goes
    // into the error to show why a password was refused.
    if (!HookClient::waitFor([&] { return m_hook.get("initialOkButton", "enabled").toBool(); },
                             std::chrono::seconds(5)))
        return fail("OK stays disabled: " + m_hook.get("passwordRatingText", "text").toString().toStdString());
    if (!screenshot("first-run") || !m_hook.click("initialOkButton"))
        return fail("OK of the first-run screen could not be clicked");
    return true;
}

bool ViewerSession::submitLogin(const QString& id, const QString& password)
{
    if (!waitForView("login") || !HookClient::waitFor([&] { return m_hook.shown("loginPasswordField"); },
                                                     std::chrono::seconds(30)))
        return fail("the login screen is not shown");
    // What an operator does: replace whatever the fields hold.
    for (const auto& [field, text] : {std::pair{QStringLiteral("loginIdField"), id},
                                      std::pair{QStringLiteral("loginPasswordField"), password}}) {
        if (!m_hook.set(field, "text", QString()) || !m_hook.type(field, text))
            return fail("could not type into " + field.toStdString());
        // Catches leftover text or lost keystrokes here, where they would otherwise look like a
        // refused login.
        if (m_hook.get(field, "text").toString() != text)
            return fail(field.toStdString() + " did not take the typed text");
    }
    // Success means the button was clicked, not that the login was accepted; follow with
    // waitForView("monitoring") or waitForLoginError().
    if (!m_hook.click("loginButton"))
        return fail("\"Login\" could not be clicked");
    return true;
}

QString ViewerSession::waitForLoginError(std::chrono::milliseconds timeout)
{
    // A timeout gives an empty string and leaves error() unchanged, as a missing dialog may be
    // what the scenario expects.
    if (!HookClient::waitFor([&] { return m_hook.shown("loginErrorText"); }, timeout))
        return {};
    return m_hook.get("loginErrorText", "text").toString();
}

bool ViewerSession::closeLoginError()
{
    if (!m_hook.click("loginErrorCloseButton"))
        return fail("the error dialog's Close could not be clicked");
    if (!HookClient::waitFor([&] { return !m_hook.shown("loginErrorText"); }, std::chrono::seconds(10)))
        return fail("the error dialog stayed open");
    return true;
}

std::string ViewerSession::screenshotPath(const std::string& name) const
{
    // Prefix "login" and name "agreement" give "login-agreement.png" in the output folder; the
    // same pair names the same file again.
    return OutputFolder() + "/" + m_prefix + "-" + name + ".png";
}

bool ViewerSession::windowShown(const QString& objectName)
{
    // Without a usable reply the array is empty and the answer is false.
    const QJsonArray windows = m_hook.send({{"cmd", "windows"}}).value("windows").toArray();
    for (const QJsonValue& window : windows)
        if (window.toObject().value("objectName").toString() == objectName
            && window.toObject().value("visible").toBool())
            return true;
    return false;
}

bool ViewerSession::startAsNewAdministrator(const QString& password)
{
    // Each step runs only if the one before it succeeded, so error() still holds the reason of the
    // step that failed.
    return start() && acceptAgreement() && setFirstRunPassword(password) && waitForView(QStringLiteral("login"))
           && submitLogin(QStringLiteral("admin"), password) && waitForView(QStringLiteral("monitoring"));
}

bool ViewerSession::screenshot(const std::string& name, const QString& window)
{
    const std::string path = screenshotPath(name);
    QJsonObject grab{{"cmd", "grab"}, {"path", QString::fromStdString(path)}};
    if (!window.isEmpty())
        grab.insert("window", window);
    // A window shown just before may still be building its pages on the
    // program's GUI thread, which answers the grab once it is done: on a
    // loaded machine that can take well over the usual half minute.
    const QJsonObject reply = m_hook.send(grab, std::chrono::seconds(90));
    if (!reply.value("ok").toBool())
        return fail("the window could not be grabbed into " + path + ": " + reply.value("error").toString().toStdString());
    // The program writes the file itself; reading it back shows that a real picture arrived,
    // beyond the hook's "ok".
    const QImage image(QString::fromStdString(path));
    if (image.isNull())
        return fail(path + " is not a picture");
    // Every fourth pixel in both directions is enough to judge: a 1920x1200 window gives 480 x 300
    // = 144,000 samples. Fewer than 8 distinct colours counts as blank, so a plain background with
    // a few flat shapes fails too.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    if (colours.size() < 8)
        return fail(path + " is blank (" + std::to_string(colours.size()) + " colours)");
    // Every picture a scenario takes is also a look for words that are
    // lookup keys, in every window then shown.
    const QStringList keys = KeysShown(m_hook);
    // The picture stays on disk when this fails, so it can be looked at beside the listed keys.
    if (!keys.isEmpty())
        return fail(path + " was taken while keys stood where words belong: "
                    + keys.join(QStringLiteral("; ")).toStdString());
    return true;
}

std::string ViewerSession::logTail(std::size_t bytes) const
{
    const std::string log = ReadFile(m_dir.file("viewer.log"));
    // The size is compared first because the subtraction is unsigned and would wrap for a short
    // log. With 10,000 bytes and the default 6000, the text starts at offset 4000.
    return log.size() > bytes ? log.substr(log.size() - bytes) : log;
}

std::string ViewerSession::query(const std::string& sql) const
{
    const std::string db = folder() + "/public/Documents/CorvaneViewer/management.sqlite";
    std::string out;
    // The statement stands between double quotes on the command line, so text values inside it are
    // written in single quotes.
    RunCommand("sqlite3 '" + db + "' \"" + sql + "\"", &out);
    // Only line breaks at the end go: "3\n" becomes "3", while those between several rows remain.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace CorvaneTest
