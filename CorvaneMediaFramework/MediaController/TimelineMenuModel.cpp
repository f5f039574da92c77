/*
 * Holds the timeline's menus as tables of entries, each with its conditions and its action as
 * functions of a context. A prepare method takes a fresh snapshot of the views and the window with
 * contextFor, runs it with one table through MenuRows and hands the result to setRows. The entries
 * keep no state of their own, so whatever a condition or action needs has to be in the context
 * before the rows are built. Actions reach QML by function name, and the names with their argument
 * counts are repeated in the two function lists, which have to follow any change in the tables.
 */
#include "TimelineMenuModel.h"

#include "IWindowActions.h"
#include "QmlCall.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace Corvane::Media {

namespace {

using Context = TimelineMenuContext;
using Entry = TimelineMenuModel::Entry;

void onTimeline(const Context& c, const char* function, const QVariantList& args = {})
{
    CallQmlFunction(c.timeline, function, args);
}
void onController(const Context& c, const char* function, const QVariantList& args = {})
{
    CallQmlFunction(c.controller, function, args);
}

// 0 means not set, so a range counts only when both ends are above it.
bool wholeRange(const Context& c)
{
    return c.selectionStart > 0 && c.selectionEnd > 0;
}

// The searches of the focused channel, for the selected range or today.
Entry searchEntry()
{
    // Built by a function because both the time menu and the calendar menu contain this entry.
    return Entry("eventSearchItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "eventSearch"))
        .shownWhen([](const Context& c) { return c.window && c.camera && c.searchEnabled; })
        .does([](const Context& c) {
            // Worked out when the entry is chosen, so a menu left open past midnight searches the
            // new day. The selected range, in contrast, is the one found when the menu was
            // prepared.
            const auto day = TimelineMenuModel::today();
            const bool range = wholeRange(c);
            c.window->openEventSearch(c.channelKeys, range ? qint64(c.selectionStart) : day.first,
                                      range ? qint64(c.selectionEnd) : day.second);
        });
}

// The event log is the administrators'.
Entry logEntry()
{
    return Entry("eventLogItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "eventLog"))
        .shownWhen([](const Context& c) { return c.window && c.camera && c.isAdmin; })
        .does([](const Context& c) { c.window->openEventLog(c.channelKeys); });
}

} // namespace

TimelineMenuModel::TimelineMenuModel(QObject* parent)
    : MenuModel(parent)
{
}

std::pair<qint64, qint64> TimelineMenuModel::today()
{
    // The date is read once, so both ends belong to the same day even at midnight. Both are built
    // from local clock times, not by adding 24 hours, which keeps them right on days of 23 or 25
    // hours.
    const QDate day = QDate::currentDate();
    return {QDateTime(day, QTime(0, 0, 0)).toMSecsSinceEpoch(), QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch()};
}

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// QT_TRANSLATE_NOOP only marks the texts for translation and leaves the source text in the table.
const std::vector<TimelineMenuModel::Entry>& TimelineMenuModel::timeEntries()
{
    static const std::vector<Entry> table = {
        // Two recordings or more at the time: one entry each.
        Entry("overlappedDataMenu", QT_TRANSLATE_NOOP("CorvaneLinguist", "overlappedData"))
            .shownWhen([](const Context& c) { return c.camera && c.overlappedIds.size() >= 2; })
            .withRows([](const Context& c) {
                std::vector<MenuRow> rows;
                for (int i = 0; i < c.overlappedIds.size(); ++i) {
                    const int id = c.overlappedIds.at(i);
                    // Names count from 0 and the displayed numbers from 1: the first recording is
                    // overlappedDataItem_0 with the text "overlapped 1". An id of -1 is shown as
                    // noData but can be chosen like the others.
                    MenuRow row;
                    row.name = QStringLiteral("overlappedDataItem_%1").arg(i);
                    row.text = id == -1 ? QStringLiteral("noData") : QStringLiteral("overlapped %1").arg(i + 1);
                    row.checkable = true;
                    row.checked = id == c.selectedOverlappedId;
                    // Copies the context and the id, because the action runs after this function
                    // has returned and c is only a reference here.
                    row.act = [c, id] { onController(c, "chooseOverlappedId", {id, c.clickTime}); };
                    rows.push_back(std::move(row));
                }
                return rows;
            }),
        Entry("markSelectionStartItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "markSelectionStart") "\tCtrl+Click")
            .shownWhen([](const Context& c) { return c.selectionStart == 0 || c.selectionEnd > 0; })
            .does([](const Context& c) { onTimeline(c, "markSelectionStart", {c.clickTime}); }),
        Entry("markSelectionEndItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "markSelectionEnd") "\tCtrl+Click")
            .shownWhen([](const Context& c) { return c.selectionStart > 0 && c.selectionEnd == 0; })
            .does([](const Context& c) { onTimeline(c, "markSelectionEnd", {c.clickTime}); }),
        Entry("clearSelectionItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "clearSelection"))
            .shownWhen([](const Context& c) { return c.selectionStart > 0; })
            .does([](const Context& c) { onTimeline(c, "clearSelection"); }),
        Entry("zoomToSelectionItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "zoomToSelection"))
            .shownWhen(wholeRange)
            .does([](const Context& c) { onTimeline(c, "zoomToSelection"); }),
        Entry("addBookmarkItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "addBookmark"))
            .shownWhen([](const Context& c) { return c.camera && c.bookmarksEnabled; })
            .does([](const Context& c) { onTimeline(c, "addBookmarkAt", {c.clickTime}); }),
        Entry("exportVideoItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "exportVideo"))
            .shownWhen([](const Context& c) { return c.camera && c.mayExport; })
            .does([](const Context& c) { onTimeline(c, "exportAt", {c.clickTime}); }),
        searchEntry(),
        logEntry(),
    };
    return table;
}

const std::vector<TimelineMenuModel::Entry>& TimelineMenuModel::bookmarkEntries()
{
    static const std::vector<Entry> table = {
        Entry("bookmarkEditItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "edit"))
            .does([](const Context& c) { onController(c, "openBookmarkPopup", {c.bookmarkId}); }),
        Entry("bookmarkDeleteItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "delete"))
            .does([](const Context& c) { onController(c, "deleteBookmarkOfMarker", {c.bookmarkId}); }),
        Entry("bookmarkExportItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "exportVideo"))
            .enabledWhen([](const Context& c) { return c.mayExport; })
            .does([](const Context& c) { onController(c, "openBookmarkExportVideoPopup", {c.bookmarkId}); }),
    };
    return table;
}

// These entries read no click time, which lets prepareCalendar pass 0.
const std::vector<TimelineMenuModel::Entry>& TimelineMenuModel::calendarEntries()
{
    static const std::vector<Entry> table = {searchEntry(), logEntry()};
    return table;
}

// The calls go by name at run time, so the compiler cannot notice a renamed QML function or a
// changed argument count. These pairs state what the timeline view has to offer.
std::vector<std::pair<const char*, int>> TimelineMenuModel::timelineFunctions()
{
    return {{"markSelectionStart", 1}, {"markSelectionEnd", 1}, {"clearSelection", 0},
            {"zoomToSelection", 0},    {"addBookmarkAt", 1},    {"exportAt", 1}};
}

// The last two are not menu actions: contextFor calls them to fill in the recordings and the
// channel keys.
std::vector<std::pair<const char*, int>> TimelineMenuModel::controllerFunctions()
{
    return {{"chooseOverlappedId", 2},
            {"openBookmarkPopup", 1},
            {"deleteBookmarkOfMarker", 1},
            {"openBookmarkExportVideoPopup", 1},
            {"overlappedIdsAt", 1},
            {"focusedChannelList", 0}};
}

// Reads everything anew at each call, so a menu reflects the state at the moment it is prepared. A
// view that is not set leaves the defaults: without a timeline nothing is selected, and without a
// controller camera stays false, which hides the entries that require one.
TimelineMenuContext TimelineMenuModel::contextFor(double clickTime) const
{
    Context c;
    c.timeline = m_timeline;
    c.controller = m_controller;
    c.window = windowActionsOf(m_actions);
    c.clickTime = clickTime;
    if (m_timeline) {
        c.selectionStart = m_timeline->property("selectionStartTime").toDouble();
        c.selectionEnd = m_timeline->property("selectionEndTime").toDouble();
    }
    if (m_controller) {
        c.camera = m_controller->property("focusedItemIsCamera").toBool();
        c.bookmarksEnabled = m_controller->property("enableBookmark").toBool();
        c.mayExport = m_controller->property("mayExport").toBool();
        c.searchEnabled = m_controller->property("enableSearch").toBool();
        c.isAdmin = m_controller->property("isAdmin").toBool();
        QVariant keys;
        if (CallQmlFunction(m_controller, "focusedChannelList", {}, &keys))
            c.channelKeys = keys.toStringList();
        if (c.camera) {
            // If the call yields nothing, the list stays empty and the overlapped recordings entry
            // is hidden, as it needs at least two ids.
            QVariant ids;
            CallQmlFunction(m_controller, "overlappedIdsAt", {clickTime}, &ids);
            for (const QVariant& id : ids.toList())
                c.overlappedIds.append(id.toInt());
            // Without a model the selected id stays -1, the same value that marks a noData row.
            if (QObject* model = m_controller->property("mediaControlModel").value<QObject*>())
                c.selectedOverlappedId = model->property("selectedOverlappedID").toInt();
        }
    }
    return c;
}

void TimelineMenuModel::prepareTime(double clickTime)
{
    setRows(MenuRows(timeEntries(), contextFor(clickTime)));
}

void TimelineMenuModel::prepareCalendar()
{
    setRows(MenuRows(calendarEntries(), contextFor(0)));
}

void TimelineMenuModel::prepareBookmark(const QString& bookmarkId)
{
    // contextFor knows nothing of the bookmark, so its id is added before MenuRows hands the
    // context to the entries. The click time is 0 because no bookmark entry reads it.
    Context c = contextFor(0);
    c.bookmarkId = bookmarkId;
    setRows(MenuRows(bookmarkEntries(), c));
}

} // namespace Corvane::Media
