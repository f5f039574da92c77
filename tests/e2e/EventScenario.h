#pragma once
// What the event scenarios share: a logged-in viewer with the camera and the
// recorder registered (quiet event streams, so only raised events happen),
// the set-up window's pages, the core's databases read with sqlite3, the
// emulators' journals, and the core events the hook saw reach the screens.

#include "DevicePeers.h"
#include "ViewerSession.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneTest {

class EventScenario
{
public:
    // `followRestarts`: the program may restart itself (ViewerSession).
    explicit EventScenario(std::string prefix, bool followRestarts = false);

    // Viewer up to the monitoring view, peers started, both devices
    // registered and the window closed; false with error() set. With
    // `change`, the program is closed after the first login, `change` edits
    // its data folder (settings, databases) and it is started again.
    bool start(const QString& password, const std::function<bool()>& change = {});
    ViewerSession& viewer() { return m_viewer; }
    HookClient& hook() { return m_viewer.hook(); }
    DevicePeers& peers() { return m_peers; }
    const std::string& error() const { return m_error; }

    // Device ids in T_DEVICE of the two registered devices.
    const std::string& cameraId() const { return m_cameraId; }
    const std::string& recorderId() const { return m_recorderId; }

    // Opens the set-up window (when closed) on one page of its menu.
    bool openSetupPage(int page);
    // One value (rows joined by '\n') of "management" or "log" database.
    std::string query(const std::string& database, const std::string& sql) const;
    // The emulator's journal ("camera" or "recorder"), one object per line.
    std::vector<QJsonObject> journal(const std::string& name) const;
    // The io.cgi alarm-output switches journalled from entry `from` on:
    // (output, "On"/"Off", arrival on the monotonic clock in ms).
    struct Switch
    {
        std::string output;
        std::string state;
        double arrivalMs = 0;
    };
    std::vector<Switch> switches(const std::string& name, std::size_t from) const;
    // Core events that reached the screens from number `since` on; `next`
    // gets the number to ask from next time.
    QStringList screenEvents(int since, int* next = nullptr);
    int screenEventCount();

private:
    bool fail(const std::string& why);
    bool registerByAddress(int port);
    bool login(const QString& password);

    ViewerSession m_viewer;
    DevicePeers m_peers;
    std::string m_error;
    std::string m_cameraId;
    std::string m_recorderId;
};

// The current week hour on this machine's local clock, as the rule engine
// counts it: Monday 0:00 is 0, Sunday 23:00 is 167.
int LocalWeekHour();

} // namespace CorvaneTest
