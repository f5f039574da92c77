/*
 * Drives a viewer program from its first run to the point where a local camera and recorder are
 * registered and their event streams are open, then lets a test read what happened. start() has to
 * succeed first, because it launches the viewer and the peers and stores the device ids. Later
 * readings come from three places: the viewer's SQLite files, the peers' request journals and the
 * event list reached through the viewer's hook. Steps that can fail return false and leave their
 * reason in m_error.
 */
#include "EventScenario.h"
#include "Navigator.h"

#include <TestSupport.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <ctime>
#include <utility>

namespace CorvaneTest {

EventScenario::EventScenario(std::string prefix, bool followRestarts)
    : m_viewer(std::move(prefix), followRestarts)
{
    m_peers.setQuietEvents(true);
}

// The constant false lets a caller record the reason and leave in one expression. A later call
// replaces the earlier text.
bool EventScenario::fail(const std::string& why)
{
    m_error = why;
    return false;
}

// Success means the monitoring view appeared, not just that the password was submitted. start()
// uses this for the first run and again after a restart.
bool EventScenario::login(const QString& password)
{
    if (!m_viewer.waitForView("login") || !m_viewer.submitLogin("admin", password)
        || !m_viewer.waitForView("monitoring"))
        return fail("login: " + m_viewer.error());
    return true;
}

// An empty change skips the restart. Otherwise it runs between two viewer sessions, so the edited
// data is picked up by a fresh start. The second session needs just the login, since the agreement
// and password were dealt with in the first.
bool EventScenario::start(const QString& password, const std::function<bool()>& change)
{
    if (!m_viewer.start())
        return fail("viewer: " + m_viewer.error() + "\n" + m_viewer.logTail());
    if (!m_viewer.acceptAgreement() || !m_viewer.setFirstRunPassword(password) || !login(password))
        return fail("start-up screens: " + m_viewer.error());
    if (change) {
        if (m_viewer.closeByExitDialog() != 0)
            return fail("the program did not close: " + m_viewer.error());
        if (!change())
            return fail("the data folder could not be changed");
        if (!m_viewer.start())
            return fail("viewer restart: " + m_viewer.error() + "\n" + m_viewer.logTail());
        // login() has already stored its message, so it is passed on as it stands.
        if (!login(password))
            return false;
    }
    if (!m_peers.start())
        return fail("peers: " + m_peers.error() + "\n" + m_peers.logs());
    HookClient& hook = m_viewer.hook();
    // Each step waits for the screen the last one opens: on a busy machine
    // a click on a screen not shown yet would be lost.
    const auto shown = [&](const char* name) {
        return HookClient::waitFor([&] { return hook.shown(name); }, std::chrono::seconds(30));
    };
    if (!shown("shortcutDeviceRegisterButton") || !hook.click("shortcutDeviceRegisterButton"))
        return fail("no device registration shortcut: " + hook.lastError().toStdString());
    if (!shown("shortcutAddDeviceItem") || !hook.click("shortcutAddDeviceItem"))
        return fail("no Add Device entry: " + hook.lastError().toStdString());
    if (!HookClient::waitFor([&] { return m_viewer.windowShown("deviceRegisterView"); }, std::chrono::seconds(30)))
        return fail("the Add Device window did not open");
    // The final wait matters because registerByAddress() writes to this page's fields without
    // waiting for them.
    if (!shown("manualTabButton") || !hook.click("manualTabButton") || !shown("manualDiscoveryPageView"))
        return fail("no manual registration page: " + hook.lastError().toStdString());
    if (!registerByAddress(m_peers.cameraHttpPort()) || !registerByAddress(m_peers.recorderHttpPort()))
        return false;
    hook.click("deviceRegisterCloseButton");
    HookClient::waitFor([&] { return !m_viewer.windowShown("deviceRegisterView"); }, std::chrono::seconds(30));
    // The fixtures name the devices.
    m_cameraId = query("management", "SELECT DEVICE_ID FROM T_DEVICE WHERE NAME LIKE '%Camera%'");
    m_recorderId = query("management", "SELECT DEVICE_ID FROM T_DEVICE WHERE NAME LIKE '%Recorder%'");
    // query() puts each row on its own line, so a newline inside the camera id means several
    // devices matched: ids 3 and 4 would arrive as "3\n4" and be refused.
    if (m_cameraId.empty() || m_recorderId.empty() || m_cameraId.find('\n') != std::string::npos)
        return fail("devices in T_DEVICE: " + query("management", "SELECT DEVICE_ID || ' ' || NAME FROM T_DEVICE"));
    // Both event streams open: what is raised from now on is delivered.
    const bool streams = HookClient::waitFor(
        [&] {
            // One successful event request in each journal is enough, but both must be found in
            // the same poll.
            for (const char* name : {"camera", "recorder"}) {
                bool open = false;
                for (const QJsonObject& entry : journal(name))
                    open = open
                           || (entry.value("path").toString() == QLatin1String("/vlk-cgi/eventstatus.cgi")
                               && entry.value("status").toInt() == 200);
                if (!open)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(60));
    return streams || fail("the devices' event streams did not open\n" + m_peers.logs());
}

// Expects the manual registration page to be on screen already.
bool EventScenario::registerByAddress(int port)
{
    HookClient& hook = m_viewer.hook();
    const QString page = QStringLiteral("manualDiscoveryPageView/");
    const std::pair<const char*, QString> fields[] = {{"startIpField", QStringLiteral("127.0.0.1")},
                                                      {"portField", QString::number(port)},
                                                      {"idField", QString::fromLatin1(DevicePeers::kUser)},
                                                      {"passwordField", QString::fromLatin1(DevicePeers::kPassword)}};
    for (const auto& [field, text] : fields)
        if (!hook.set(page + field, "text", QString()) || !hook.type(page + field, text))
            return fail(std::string("could not type into ") + field + ": " + hook.lastError().toStdString());
    hook.click(page + "registerButton");
    // Either final text ends the wait, so a refusal doesn't use up the 90 seconds. The wait's own
    // result isn't needed: after a timeout the text read below decides.
    HookClient::waitFor(
        [&] {
            const QString result = hook.get("manualDiscoveryPageView", "resultText").toString();
            return result == QLatin1String("Register completed") || result == QLatin1String("Register failed");
        },
        std::chrono::seconds(90));
    const QString result = hook.get("manualDiscoveryPageView", "resultText").toString();
    if (result != QLatin1String("Register completed"))
        return fail("registration of port " + std::to_string(port) + ": " + result.toStdString() + "\n"
                    + m_viewer.logTail(20000));
    return true;
}

bool EventScenario::openSetupPage(int page)
{
    // The shortcut box's Setup, then the page's home link.
    Navigator to(m_viewer);
    return to.openSetupPage(page) || fail(to.error());
}

// The statement is placed between double quotes on a command line, so write SQL strings with
// single quotes, as start() does. Trailing newlines are cut, turning "7\n" into "7"; no rows give
// an empty string.
std::string EventScenario::query(const std::string& database, const std::string& sql) const
{
    const std::string db = m_viewer.folder() + "/public/Documents/CorvaneViewer/" + database + ".sqlite";
    std::string out;
    RunCommand("sqlite3 '" + db + "' \"" + sql + "\"", &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<QJsonObject> EventScenario::journal(const std::string& name) const
{
    return m_peers.journal(name);
}

// from counts journal entries, not switches: pass the journal's size noted before an action to get
// what came after it. An entry with two outputs gives two results sharing one arrival time, and
// one without alarmOutput gives none.
std::vector<EventScenario::Switch> EventScenario::switches(const std::string& name, std::size_t from) const
{
    std::vector<Switch> found;
    const std::vector<QJsonObject> entries = journal(name);
    for (std::size_t i = from; i < entries.size(); ++i) {
        const QJsonObject outputs = entries[i].value("alarmOutput").toObject();
        for (auto it = outputs.begin(); it != outputs.end(); ++it)
            found.push_back({it.key().toStdString(), it.value().toString().toStdString(),
                             entries[i].value("arrivalMs").toDouble()});
    }
    return found;
}

QStringList EventScenario::screenEvents(int since, int* next)
{
    const QJsonObject reply = m_viewer.hook().send({{"cmd", "events"}, {"since", since}});
    // Feed this position back as since to continue. If the reply has no number here, the position
    // stays where it was.
    if (next)
        *next = reply.value("next").toInt(since);
    QStringList events;
    for (const QJsonValue& value : reply.value("events").toArray())
        events << value.toString();
    return events;
}

int EventScenario::screenEventCount()
{
    int next = 0;
    // 1 << 30 is 1073741824, far beyond the events a test run is expected to produce, so just the
    // reported next position is of interest.
    screenEvents(1 << 30, &next);
    return next;
}

// Hour of the local week counted from Monday midnight, from 0 to 167. tm_wday starts at Sunday =
// 0, so Sunday moves to day 6 and the others drop by one: Wednesday 14:00 gives 2 * 24 + 14 = 62,
// Sunday 23:00 gives 167.
int LocalWeekHour()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int day = local.tm_wday == 0 ? 6 : local.tm_wday - 1;
    return day * 24 + local.tm_hour;
}

} // namespace CorvaneTest
