#pragma once

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace Corvane::Media {

class IWindowActions;

// What the timeline's menu is opened on: the time clicked, the selected
// range, the focused tile and its recordings there, the user's rights and
// what the window around the timeline can do.
struct TimelineMenuContext
{
    QObject* timeline = nullptr;    // the timeline view: its QML functions
    QObject* controller = nullptr;  // the media controller view: its QML functions
    IWindowActions* window = nullptr;
    double clickTime = 0;
    double selectionStart = 0;      // 0: not set
    double selectionEnd = 0;
    bool camera = false;            // the focused tile shows a camera
    QStringList channelKeys;        // the focused camera's "<device>_<channel>"
    QList<int> overlappedIds;       // the recordings at the click time
    int selectedOverlappedId = -1;
    bool bookmarksEnabled = true;
    bool mayExport = false;         // the export right
    bool searchEnabled = true;
    bool isAdmin = false;
    // The bookmark marker's menu: the bookmark clicked.
    QString bookmarkId;
};

// The timeline's menus, drawn by ModelMenu: the menu of a time (the
// overlapped recordings, the selection, a bookmark, an export, the event
// search and log) and the menu of a bookmark marker (edit, delete,
// export). Conditions and actions are the tables'; the event search and
// the event log go to the window's actions (IWindowActions).
class TimelineMenuModel : public MenuModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* timeline MEMBER m_timeline NOTIFY changed)
    Q_PROPERTY(QObject* controller MEMBER m_controller NOTIFY changed)
    Q_PROPERTY(QObject* actions MEMBER m_actions NOTIFY changed)

public:
    using Entry = MenuEntry<TimelineMenuContext>;
    explicit TimelineMenuModel(QObject* parent = nullptr);

    static const std::vector<Entry>& timeEntries();
    static const std::vector<Entry>& bookmarkEntries();
    // The QML functions the entries call, with their argument counts.
    static std::vector<std::pair<const char*, int>> timelineFunctions();
    static std::vector<std::pair<const char*, int>> controllerFunctions();
    // The day the event search covers without a selected range: today,
    // 00:00:00 to 23:59:59 local time, in UTC milliseconds.
    static std::pair<qint64, qint64> today();

    // The menu of the time `clickTime` / of the bookmark marker `bookmarkId`.
    Q_INVOKABLE void prepareTime(double clickTime);
    Q_INVOKABLE void prepareBookmark(const QString& bookmarkId);
    TimelineMenuContext contextFor(double clickTime) const;

signals:
    void changed();

private:
    QObject* m_timeline = nullptr;
    QObject* m_controller = nullptr;
    QObject* m_actions = nullptr;
};

} // namespace Corvane::Media
