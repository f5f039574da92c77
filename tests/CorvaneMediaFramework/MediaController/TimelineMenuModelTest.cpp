// The timeline's menus over the focused tile × the selected range × the
// recordings at the time × the user's rights and the window: the entries
// shown, and for every one of them the one call it makes.

#include "IWindowActions.h"
#include "MenuModel.h"
#include "TimelineMenuModel.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Corvane::Media::TimelineMenuContext;
using Corvane::Media::TimelineMenuModel;

namespace {

// A string list keeps its brackets here because QVariant::toString() turns a one-element list into
// its bare element, which would look the same as a plain string. Numbers and ids take the
// toString() path, so 5000 becomes "5000".
QString Text(const QVariant& v)
{
    return v.userType() == QMetaType::QStringList ? "[" + v.toStringList().join(',') + "]" : v.toString();
}

// The timeline's and the media controller's functions, written down.
class FakeQml : public QObject
{
    Q_OBJECT
public:
    // Borrowed, and dereferenced by note() without a check, so it must be set before the menu can
    // call anything.
    QStringList* calls = nullptr;
    // QML functions without declared types appear to the meta-object as taking and returning
    // QVariant, and these signatures copy that form.
    Q_INVOKABLE QVariant markSelectionStart(QVariant t) { return note("markSelectionStart", {t}); }
    Q_INVOKABLE QVariant markSelectionEnd(QVariant t) { return note("markSelectionEnd", {t}); }
    Q_INVOKABLE QVariant clearSelection() { return note("clearSelection", {}); }
    Q_INVOKABLE QVariant zoomToSelection() { return note("zoomToSelection", {}); }
    Q_INVOKABLE QVariant addBookmarkAt(QVariant t) { return note("addBookmarkAt", {t}); }
    Q_INVOKABLE QVariant exportAt(QVariant t) { return note("exportAt", {t}); }
    Q_INVOKABLE QVariant chooseOverlappedId(QVariant id, QVariant t) { return note("chooseOverlappedId", {id, t}); }
    Q_INVOKABLE QVariant openBookmarkPopup(QVariant id) { return note("openBookmarkPopup", {id}); }
    Q_INVOKABLE QVariant deleteBookmarkOfMarker(QVariant id) { return note("deleteBookmarkOfMarker", {id}); }
    Q_INVOKABLE QVariant openBookmarkExportVideoPopup(QVariant id) { return note("openBookmarkExportVideoPopup", {id}); }
    // The two queries answer without noting themselves, so the count of one call for each entry
    // covers actions alone.
    Q_INVOKABLE QVariant overlappedIdsAt(QVariant) { return overlapped; }
    Q_INVOKABLE QVariant focusedChannelList() { return QStringList{QStringLiteral("d-1_2")}; }
    QVariantList overlapped;

private:
    // Writes a call as name(arg,arg): the ids -1 and 5000 passed to chooseOverlappedId give
    // "chooseOverlappedId(-1,5000)". The invalid QVariant returned stands for a QML function that
    // returns nothing.
    QVariant note(const char* name, const QVariantList& args)
    {
        QStringList text;
        for (const QVariant& a : args)
            text.append(Text(a));
        calls->append(QString::fromLatin1(name) + "(" + text.join(',') + ")");
        return {};
    }
};

// QObject must come first among the bases for moc. Q_INTERFACES lets qobject_cast find
// IWindowActions behind the plain QObject pointer that the test hands to the menu.
class FakeWindow : public QObject, public Corvane::Media::IWindowActions
{
    Q_OBJECT
    Q_INTERFACES(Corvane::Media::IWindowActions)
public:
    QStringList* calls = nullptr;
    // These four write nothing, so an entry that wrongly reached one of them would report acted
    // with zero calls and fail the size check.
    void openInNewTab(const QVariantList&) override {}
    void openInNewWindow(const QVariantList&) override {}
    void openCameraSetup(const QStringList&) override {}
    void editWebpage(const QString&) override {}
    void openEventSearch(const QStringList& keys, qint64 from, qint64 to) override
    {
        calls->append(QStringLiteral("openEventSearch([%1],%2,%3)").arg(keys.join(',')).arg(from).arg(to));
    }
    void openEventLog(const QStringList& keys) override { calls->append("openEventLog([" + keys.join(',') + "])"); }
};

struct Case
{
    const char* what;
    bool camera;
    // Zero means that this end of the range is not set.
    double start, end;
    QVariantList overlapped;
    bool admin, mayExport, window;
    // Entries in menu order: "name=call" for one that acted, the bare name for one that did not,
    // such as the parent of a submenu.
    QStringList shown;
};

TEST(TimelineMenu, EachShownEntryMakesItsCall)
{
    // The event search falls back to today's bounds unless both ends of the range are set. Asking
    // the model for them keeps the expected text independent of the date and time zone of the run.
    const auto day = TimelineMenuModel::today();
    const QString today = QStringLiteral("%1,%2").arg(day.first).arg(day.second);
    const std::vector<Case> cases = {
        {"a camera, an administrator, no range", true, 0, 0, {}, true, true, true,
         {"markSelectionStartItem=markSelectionStart(5000)", "addBookmarkItem=addBookmarkAt(5000)",
          "exportVideoItem=exportAt(5000)", "eventSearchItem=openEventSearch([d-1_2]," + today + ")",
          "eventLogItem=openEventLog([d-1_2])"}},
        // The event log is the administrators'; the export needs its right.
        {"an operator, a start set", true, 1000, 0, {}, false, false, true,
         {"markSelectionEndItem=markSelectionEnd(5000)", "clearSelectionItem=clearSelection()",
          "addBookmarkItem=addBookmarkAt(5000)", "eventSearchItem=openEventSearch([d-1_2]," + today + ")"}},
        {"a whole range, two recordings", true, 1000, 2000, {-1, 3}, true, true, true,
         {"overlappedDataMenu", "overlappedDataMenu/overlappedDataItem_0=chooseOverlappedId(-1,5000)",
          "overlappedDataMenu/overlappedDataItem_1=chooseOverlappedId(3,5000)",
          "markSelectionStartItem=markSelectionStart(5000)", "clearSelectionItem=clearSelection()",
          "zoomToSelectionItem=zoomToSelection()", "addBookmarkItem=addBookmarkAt(5000)", "exportVideoItem=exportAt(5000)",
          "eventSearchItem=openEventSearch([d-1_2],1000,2000)", "eventLogItem=openEventLog([d-1_2])"}},
        {"a local file", false, 0, 0, {-1, 3}, true, true, true, {"markSelectionStartItem=markSelectionStart(5000)"}},
        // The stand-alone player has no searches.
        {"no window", true, 0, 0, {}, true, true, false,
         {"markSelectionStartItem=markSelectionStart(5000)", "addBookmarkItem=addBookmarkAt(5000)",
          "exportVideoItem=exportAt(5000)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is built anew for each case, so no property leaks into the next one. The list
        // is declared before the fakes and the menu, and so outlives them.
        QStringList calls;
        FakeQml timeline;
        FakeQml controller;
        FakeWindow window;
        timeline.calls = controller.calls = window.calls = &calls;
        // FakeQml declares none of these properties. setProperty() therefore creates dynamic ones,
        // which can be read back by name like those of a QML item.
        timeline.setProperty("selectionStartTime", c.start);
        timeline.setProperty("selectionEndTime", c.end);
        controller.setProperty("focusedItemIsCamera", c.camera);
        controller.setProperty("enableBookmark", true);
        controller.setProperty("enableSearch", true);
        controller.setProperty("mayExport", c.mayExport);
        controller.setProperty("isAdmin", c.admin);
        // The recordings are given to the controller alone; the timeline's own list stays empty.
        controller.overlapped = c.overlapped;
        TimelineMenuModel menu;
        menu.setProperty("timeline", QVariant::fromValue<QObject*>(&timeline));
        menu.setProperty("controller", QVariant::fromValue<QObject*>(&controller));
        // Without a window the property still receives a typed null QObject pointer, not an
        // invalid QVariant.
        menu.setProperty("actions", QVariant::fromValue<QObject*>(c.window ? &window : nullptr));
        // Comes after the properties, so the menu is prepared from the state of this case. The
        // 5000 is the time that returns in the expected calls.
        menu.prepareTime(5000);
        QStringList did;
        for (const QString& name : menu.names()) {
            // Clearing first ties whatever is noted next to this one entry.
            calls.clear();
            const bool acted = menu.triggerNamed(name);
            EXPECT_EQ(calls.size(), acted ? 1 : 0) << name.toStdString();
            did.append(acted ? name + "=" + calls.join(';') : name);
        }
        // Comparing the whole list also catches entries that are extra, absent or out of order.
        EXPECT_EQ(did, c.shown);
    }
}

// Neither the timeline nor the window is set: the bookmark entries work through the controller
// alone, and the id given to prepareBookmark() comes back as their argument.
TEST(TimelineMenu, TheBookmarkMarkersEntries)
{
    QStringList calls;
    FakeQml controller;
    controller.calls = &calls;
    controller.setProperty("mayExport", false);
    TimelineMenuModel menu;
    menu.setProperty("controller", QVariant::fromValue<QObject*>(&controller));
    menu.prepareBookmark(QStringLiteral("b-1"));
    EXPECT_EQ(menu.names(), (QStringList{"bookmarkEditItem", "bookmarkDeleteItem", "bookmarkExportItem"}));
    EXPECT_TRUE(menu.triggerNamed(QStringLiteral("bookmarkEditItem")));
    EXPECT_TRUE(menu.triggerNamed(QStringLiteral("bookmarkDeleteItem")));
    // Without the export right the export entry is there, disabled.
    EXPECT_FALSE(menu.triggerNamed(QStringLiteral("bookmarkExportItem")));
    // The list is not cleared between the triggers, so this checks their order and also that the
    // disabled export made no call.
    EXPECT_EQ(calls, (QStringList{"openBookmarkPopup(b-1)", "deleteBookmarkOfMarker(b-1)"}));
}

} // namespace

#include "TimelineMenuModelTest.moc"
