// The menu of a grid's empty space over the kinds of grid (a viewer tab,
// the stand-alone player's, the masking screen's) × the layout's lock,
// owner and save state: the entries shown, and for every one the one call
// it makes on the grid.

#include "LayoutMenuModel.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

using Corvane::Media::LayoutMenuModel;

namespace {

class FakeGrid : public QObject
{
    Q_OBJECT
public:
    // Emptied before each trigger, so what it holds afterwards belongs to one entry alone.
    QStringList calls;
    Q_INVOKABLE QVariant setAutoFit() { return note("setAutoFit()"); }
    Q_INVOKABLE QVariant requestFullScreen(QVariant on) { return note("requestFullScreen(" + on.toString() + ")"); }
    Q_INVOKABLE QVariant saveLayout() { return note("saveLayout()"); }
    Q_INVOKABLE QVariant saveAsDialog() { return note("saveAsDialog()"); }
    Q_INVOKABLE QVariant openMediaFileDialog() { return note("openMediaFileDialog()"); }
    Q_INVOKABLE QVariant setLock(QVariant on) { return note("setLock(" + on.toString() + ")"); }
    Q_INVOKABLE QVariant setLayoutFillMode(QVariant m) { return note("setLayoutFillMode(" + m.toString() + ")"); }
    Q_INVOKABLE QVariant setLayoutProfile(QVariant p) { return note("setLayoutProfile(" + p.toString() + ")"); }
    Q_INVOKABLE QVariant setCellRatio(QVariant w, QVariant h) { return note("setCellRatio(" + w.toString() + "," + h.toString() + ")"); }
    Q_INVOKABLE QVariant setVideoStatus(QVariant on) { return note("setVideoStatus(" + on.toString() + ")"); }

private:
    // Logs the finished call text and returns an invalid QVariant, so the menu gets no result to
    // act on.
    QVariant note(const QString& call)
    {
        calls.append(call);
        return {};
    }
};

// One kind of grid and layout with the outcome expected of it. In shown, "name=call" is an entry
// that acted and a bare "name" is one that is listed but did nothing when triggered. The cases
// fill the six flags by position, so their order here must not change.
struct Case
{
    const char* what;
    bool standalone, masking, mediaFileOnly, locked, shared, saved;
    QStringList shown;
};

TEST(LayoutMenu, EachShownEntryMakesItsCall)
{
    // The parent row stands bare because opening a sub-menu calls nothing on the grid; only its
    // entries carry a call.
    const QStringList fill = {"menuFillMode", "menuFillMode/menuFillStretch=setLayoutFillMode(1)",
                              "menuFillMode/menuFillPreserve=setLayoutFillMode(0)"};
    const QStringList profile = {"menuProfile", "menuProfile/menuProfileAuto=setLayoutProfile(0)",
                                 "menuProfile/menuProfileHigh=setLayoutProfile(1)",
                                 "menuProfile/menuProfileLow=setLayoutProfile(2)"};
    const QStringList ratio = {"menuCellRatio", "menuCellRatio/menuRatio169=setCellRatio(160,90)",
                               "menuCellRatio/menuRatio43=setCellRatio(160,120)"};
    // A locked layout and another user's layout list the same entries and differ in the lock: the
    // owner's locked one gives setLock(false), while the shared one leaves menuLock inert.
    const std::vector<Case> cases = {
        {"a tab's edited layout", false, false, false, false, false, false,
         QStringList{"menuAutoFit=setAutoFit()", "menuFullScreen=requestFullScreen(true)", "menuSaveLayout=saveLayout()",
                     "menuSaveLayoutAs=saveAsDialog()", "menuOpenMediaFiles=openMediaFileDialog()",
                     "menuLock=setLock(true)"}
             + fill + profile + ratio + QStringList{"menuVideoStatus=setVideoStatus(true)"}},
        // Saved and locked: nothing to save, no edits; it can be unlocked.
        {"a saved, locked layout", false, false, false, true, false, true,
         QStringList{"menuAutoFit=setAutoFit()", "menuFullScreen=requestFullScreen(true)", "menuSaveLayout",
                     "menuSaveLayoutAs=saveAsDialog()", "menuOpenMediaFiles", "menuLock=setLock(false)", "menuFillMode",
                     "menuFillMode/menuFillStretch", "menuFillMode/menuFillPreserve", "menuProfile",
                     "menuProfile/menuProfileAuto", "menuProfile/menuProfileHigh", "menuProfile/menuProfileLow",
                     "menuCellRatio", "menuCellRatio/menuRatio169", "menuCellRatio/menuRatio43",
                     "menuVideoStatus=setVideoStatus(true)"}},
        {"another user's layout", false, false, false, false, true, true,
         QStringList{"menuAutoFit=setAutoFit()", "menuFullScreen=requestFullScreen(true)", "menuSaveLayout",
                     "menuSaveLayoutAs=saveAsDialog()", "menuOpenMediaFiles", "menuLock", "menuFillMode",
                     "menuFillMode/menuFillStretch", "menuFillMode/menuFillPreserve", "menuProfile",
                     "menuProfile/menuProfileAuto", "menuProfile/menuProfileHigh", "menuProfile/menuProfileLow",
                     "menuCellRatio", "menuCellRatio/menuRatio169", "menuCellRatio/menuRatio43",
                     "menuVideoStatus=setVideoStatus(true)"}},
        // The stand-alone player's grid: media files only, no full screen here.
        {"the player's grid", true, false, true, false, false, false,
         QStringList{"menuAutoFit=setAutoFit()", "menuOpenMediaFiles=openMediaFileDialog()", "menuLock=setLock(true)"}
             + fill + ratio + QStringList{"menuVideoStatus=setVideoStatus(true)"}},
        {"the masking screen's grid", true, true, true, false, false, false,
         QStringList{"menuOpenMediaFiles=openMediaFileDialog()", "menuLock=setLock(true)"} + ratio
             + QStringList{"menuVideoStatus=setVideoStatus(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Grid, layout and menu are new in every case, so no property or prepared row carries over
        // to the next one.
        FakeGrid grid;
        QObject layout;
        layout.setProperty("saveStatus", c.saved);
        layout.setProperty("locked", c.locked);
        // Off in every case, which is why the video status entry is expected to ask for true.
        layout.setProperty("videoStatus", false);
        grid.setProperty("layout", QVariant::fromValue<QObject*>(&layout));
        // Either flag alone stops editing: locked without shared and shared without locked both
        // give false here.
        grid.setProperty("isEditable", !c.locked && !c.shared);
        grid.setProperty("isShared", c.shared);
        grid.setProperty("standalone", c.standalone);
        grid.setProperty("isMaskingMode", c.masking);
        grid.setProperty("isMediaFileOnly", c.mediaFileOnly);
        // Starts off, so where the full screen entry shows it must call requestFullScreen(true).
        grid.setProperty("fullScreen", false);
        LayoutMenuModel menu;
        menu.setProperty("grid", QVariant::fromValue<QObject*>(&grid));
        // Comes after the properties are in place, since the rows are to reflect this case's
        // state.
        menu.prepare();
        QStringList did;
        for (const QString& name : menu.names()) {
            grid.calls.clear();
            const bool acted = menu.triggerNamed(name);
            // The return value and the log must agree: true goes with exactly one call, false with
            // none.
            EXPECT_EQ(grid.calls.size(), acted ? 1 : 0) << name.toStdString();
            // For instance menuLock that acted becomes "menuLock=setLock(true)"; had it been
            // refused, plain "menuLock" would be added.
            did.append(acted ? name + "=" + grid.calls.join(';') : name);
        }
        EXPECT_EQ(did, c.shown);
    }
}

} // namespace

#include "LayoutMenuModelTest.moc"
