// The tile menu's table over the kinds of tile × the layout's lock × the
// user's rights × the window around the grid: the entries shown are the
// ones each case lists, and every one of them, chosen, calls its own action
// on the grid, the tile or the window (none is shown that does nothing).

#include "FakeWindowActions.h"
#include "IWindowActions.h"
#include "MediaLayoutItemViewModel.h"
#include "TileMenuModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Corvane::Media::IWindowActions;
using Corvane::Media::MediaLayoutItemViewModel;
using Corvane::Media::MenuModel;
using Corvane::Media::TileMenuModel;

namespace {

QString ids(const QVariantList& list)
{
    // The expected texts rely on the ids being joined by commas: cam and img filled with mode 1
    // must read "setItemsFillMode(cam,img,1)".
    return GridTest::ItemIds(list);
}

// Stand-ins for the grid's and a tile's QML functions (which take and give
// QVariant), writing down each call.
class FakeGrid : public QObject
{
    Q_OBJECT
public:
    // Public because every FakeTile appends to it as well and the tests clear it between triggers.
    QStringList calls;
    Q_INVOKABLE QVariant rotateItem(QVariant item, QVariant angle)
    {
        // The single tile is wrapped in a list so that ids can name it; turning cam by 90 logs
        // "rotateItem(cam,90)".
        return note("rotateItem(" + ids({item}) + "," + angle.toString() + ")");
    }
    Q_INVOKABLE QVariant setItemsFillMode(QVariant items, QVariant mode)
    {
        // toList() gives an empty list for a value that is no list, so a menu passing a bare tile
        // here would log no id and fail the comparison.
        return note("setItemsFillMode(" + ids(items.toList()) + "," + mode.toString() + ")");
    }
    Q_INVOKABLE QVariant setItemsProfile(QVariant items, QVariant profile)
    {
        return note("setItemsProfile(" + ids(items.toList()) + "," + profile.toString() + ")");
    }
    Q_INVOKABLE QVariant setImageBackground(QVariant item, QVariant on)
    {
        return note("setImageBackground(" + ids({item}) + "," + on.toString() + ")");
    }
    Q_INVOKABLE QVariant setFisheyeDewarp(QVariant item, QVariant on)
    {
        return note("setFisheyeDewarp(" + ids({item}) + "," + on.toString() + ")");
    }
    Q_INVOKABLE QVariant setFisheyeViewMode(QVariant item, QVariant mode)
    {
        return note("setFisheyeViewMode(" + ids({item}) + "," + mode.toString() + ")");
    }
    Q_INVOKABLE QVariant setFisheyePtzControl(QVariant item, QVariant on)
    {
        return note("setFisheyePtzControl(" + ids({item}) + "," + on.toString() + ")");
    }
    Q_INVOKABLE QVariant removeOneItem(QVariant item) { return note("removeOneItem(" + ids({item}) + ")"); }
    // Takes no tiles, so the log shows that the selection was to be removed but not which tiles
    // were in it.
    Q_INVOKABLE QVariant removeSelectedItems() { return note(QStringLiteral("removeSelectedItems()")); }

private:
    QVariant note(const QString& call)
    {
        calls.append(call);
        return {};
    }
};

// Plays the tile with its model and its video flag set as properties. It owns neither the model
// nor the grid, so both must outlive it.
class FakeTile : public QObject
{
    Q_OBJECT
public:
    FakeTile(MediaLayoutItemViewModel* model, bool video, FakeGrid* grid)
        : m_grid(grid)
    {
        // Stored as QObject*, the type the tiles themselves are passed around as, and not as the
        // model's own class.
        setProperty("itemModel", QVariant::fromValue<QObject*>(model));
        setProperty("isVideoItem", video);
    }
    Q_INVOKABLE QVariant createZoomTarget() { return note(QStringLiteral("createZoomTarget")); }
    Q_INVOKABLE QVariant takeSnapshot() { return note(QStringLiteral("takeSnapshot")); }
    Q_INVOKABLE QVariant setLocalRecording(QVariant on) { return note("setLocalRecording", on); }
    Q_INVOKABLE QVariant setTalk(QVariant on) { return note("setTalk", on); }

private:
    // Without an argument the default QVariant is invalid and the text ends after the id:
    // "takeSnapshot(cam)". With one it follows a comma: "setTalk(cam,true)".
    QVariant note(const QString& function, const QVariant& argument = QVariant())
    {
        // The tile names itself through ids, so a call made on the wrong tile shows up as a wrong
        // id.
        const QString self = ids({QVariant::fromValue<QObject*>(this)});
        m_grid->calls.append(function + "(" + self + (argument.isValid() ? "," + argument.toString() : QString()) + ")");
        return {};
    }
    FakeGrid* m_grid;
};

// Holds the tiles, the grid, the window actions and the menu. Googletest makes a new fixture
// object for each test, but the cases looped over inside one test share it, so a case must set
// again whatever an earlier one may have changed.
class TileMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The camera has to be added first, because its device and channel are set through
        // m_models.front() below.
        add("cam", MediaLayoutItemViewModel::Camera, true);
        add("file", MediaLayoutItemViewModel::LocalResource, true);
        // Its source is the camera tile, which is why opening this tile in a new tab is expected
        // to hand over "zoom,cam".
        add("zoom", MediaLayoutItemViewModel::ZoomTarget, false)->setZoomTargetId(QStringLiteral("cam"));
        add("img", MediaLayoutItemViewModel::Image, false);
        add("web", MediaLayoutItemViewModel::Webpage, false)->setWebPageId(QStringLiteral("w-1"));
        // Together with the channel this gives the id the set-up entry must pass: d-1 and 2 become
        // "d-1_2".
        m_models.front()->setDeviceId(QStringLiteral("d-1"));
        m_models.front()->setChannelId(QStringLiteral("2"));
        QVariantList all;
        for (const auto& tile : m_tiles)
            all.append(QVariant::fromValue<QObject*>(tile.get()));
        // Set once all five tiles exist, since the property keeps its own copy of the list and
        // would miss a tile added later.
        m_grid.setProperty("gridItems", all);
        m_menu.setGrid(&m_grid);
    }

    // Makes a model and its tile and stores them at the same index in m_models and m_tiles, which
    // tiles() depends on. The returned pointer stays valid as more are added: the vector moves the
    // owning pointers, not the models.
    MediaLayoutItemViewModel* add(const char* id, MediaLayoutItemViewModel::ItemType type, bool video)
    {
        auto model = std::make_unique<MediaLayoutItemViewModel>();
        model->setItemId(QString::fromLatin1(id));
        model->setItemType(type);
        // The tile takes the raw pointer before the model is moved into its vector; after the move
        // the local variable is empty, so the return reads it back from there.
        m_tiles.push_back(std::make_unique<FakeTile>(model.get(), video, &m_grid));
        m_models.push_back(std::move(model));
        return m_models.back().get();
    }
    // Gives the tiles in the order of the names asked for, not in the order they were built. A
    // name that matches no tile is skipped, so the list can be shorter than the names.
    QVariantList tiles(const QStringList& names) const
    {
        QVariantList out;
        for (const QString& name : names)
            for (std::size_t i = 0; i < m_models.size(); ++i)
                if (m_models[i]->itemId() == name)
                    out.append(QVariant::fromValue<QObject*>(m_tiles[i].get()));
        return out;
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // menu goes first, then the tiles, then the models and at last the grid the others point to.
    FakeGrid m_grid;
    GridTest::FakeWindowActions m_window;
    // A reference into m_window, so it has to be declared after it.
    QStringList& m_windowCalls = m_window.calls;
    std::vector<std::unique_ptr<MediaLayoutItemViewModel>> m_models;
    std::vector<std::unique_ptr<FakeTile>> m_tiles;
    TileMenuModel m_menu;
};

// A choice of tiles, the rights and surroundings they are opened in, and the exact names the menu
// must list, in order.
struct Case
{
    QStringList tiles;
    bool editable;
    bool admin;
    // False hands the menu no window actions at all.
    bool window;
    QStringList shown; // entry names, sub-menu entries as "menu/entry"
};

// Compares the listed names first, then triggers each one and checks it against the call the
// lambda works out for it. Entries that must stay inert are checked to return false and log
// nothing.
TEST_F(TileMenu, EveryShownEntryCallsItsActionAndOnlyThoseShow)
{
    // Names come as a flat list with a sub-menu's head directly before its entries, and this order
    // is compared too.
    const QStringList rotate = {"itemMenuRotate",    "itemMenuRotate/itemMenuRotate0",   "itemMenuRotate/itemMenuRotate90",
                                "itemMenuRotate/itemMenuRotate180", "itemMenuRotate/itemMenuRotate270"};
    const QStringList fill = {"itemMenuFillMode", "itemMenuFillMode/itemMenuFillStretch",
                              "itemMenuFillMode/itemMenuFillPreserve"};
    const QStringList profile = {"itemMenuProfile", "itemMenuProfile/itemMenuProfileAuto",
                                 "itemMenuProfile/itemMenuProfileHigh", "itemMenuProfile/itemMenuProfileLow"};
    const QStringList tabs = {"itemMenuNewTab", "itemMenuNewWindow"};
    // With several tiles, fill and profile show if one of them supports it: cam with img has both,
    // although img alone has neither, while img with web gets neither. Zoom and rotate are left
    // out for two tiles, even with the camera among them. The locked file tile still lists its
    // editing entries.
    const std::vector<Case> cases = {
        {{"cam"}, true, true, true,
         tabs + QStringList{"itemMenuZoom"} + rotate + fill + profile + QStringList{"itemMenuCameraSetup", "itemMenuClose"}},
        // An operator gets no set-up entry; the stand-alone player's grid no window entries.
        {{"cam"}, true, false, true, tabs + QStringList{"itemMenuZoom"} + rotate + fill + profile + QStringList{"itemMenuClose"}},
        {{"cam"}, true, true, false, QStringList{"itemMenuZoom"} + rotate + fill + profile + QStringList{"itemMenuClose"}},
        {{"file"}, false, true, true, tabs + QStringList{"itemMenuZoom"} + rotate + fill + QStringList{"itemMenuClose"}},
        {{"zoom"}, true, true, true, tabs + fill + QStringList{"itemMenuClose"}},
        {{"img"}, true, true, true, tabs + QStringList{"itemMenuBackground", "itemMenuClose"}},
        {{"web"}, true, true, true, tabs + QStringList{"itemMenuWebpageSetting", "itemMenuClose"}},
        {{"web"}, true, false, true, tabs + QStringList{"itemMenuClose"}},
        {{"cam", "img"}, true, true, true, tabs + fill + profile + QStringList{"itemMenuClose"}},
        {{"img", "web"}, true, true, true, tabs + QStringList{"itemMenuClose"}},
    };
    // What each entry must do, on the tiles of the case.
    auto expected = [](const QString& name, const Case& c) -> QString {
        // Entries that work on the whole selection use the joined ids, such as "cam,img"; those
        // for a single tile use only the first.
        const QString on = c.tiles.join(',');
        const QString one = c.tiles.first();
        // A zoom target takes the tile it looks at along into a new view, so "zoom" alone becomes
        // "zoom,cam"; other selections are passed as they are.
        const QString newView = on == QLatin1String("zoom") ? QStringLiteral("zoom,cam") : on;
        if (name == "itemMenuNewTab")
            return "openInNewTab(" + newView + ")";
        if (name == "itemMenuNewWindow")
            return "openInNewWindow(" + newView + ")";
        if (name == "itemMenuZoom")
            return "createZoomTarget(" + one + ")";
        // What is left after the prefix is the angle: "itemMenuRotate/itemMenuRotate270" gives
        // "270". The sub-menu's head has no slash and does not match.
        if (name.startsWith("itemMenuRotate/itemMenuRotate"))
            return "rotateItem(" + one + "," + name.mid(QStringLiteral("itemMenuRotate/itemMenuRotate").size()) + ")";
        if (name == "itemMenuFillMode/itemMenuFillStretch")
            return "setItemsFillMode(" + on + ",1)";
        if (name == "itemMenuFillMode/itemMenuFillPreserve")
            return "setItemsFillMode(" + on + ",0)";
        if (name == "itemMenuProfile/itemMenuProfileAuto")
            return "setItemsProfile(" + on + ",0)";
        if (name == "itemMenuProfile/itemMenuProfileHigh")
            return "setItemsProfile(" + on + ",1)";
        if (name == "itemMenuProfile/itemMenuProfileLow")
            return "setItemsProfile(" + on + ",2)";
        if (name == "itemMenuBackground")
            return "setImageBackground(" + one + ",true)";
        if (name == "itemMenuCameraSetup")
            return QStringLiteral("openCameraSetup(d-1_2)");
        if (name == "itemMenuWebpageSetting")
            return QStringLiteral("editWebpage(w-1)");
        // One tile is closed by itself, as in "removeOneItem(cam)"; two or more go through the
        // grid's selection.
        if (name == "itemMenuClose")
            return c.tiles.size() == 1 ? "removeOneItem(" + one + ")" : QStringLiteral("removeSelectedItems()");
        // Reached by a name with no branch above, so an entry added to the menu needs its expected
        // call added here as well.
        return QString();
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles.join(',').toStdString() + (c.editable ? " editable" : " locked") +
                     (c.admin ? " admin" : " operator") + (c.window ? " in a window" : " alone"));
        m_grid.setProperty("isEditable", c.editable);
        m_grid.setProperty("isUserAdmin", c.admin);
        // Kept false even in the case without a window, so there it is the null actions alone that
        // take the window entries away. The flag has its own test below.
        m_grid.setProperty("standalone", false);
        // Set again in every case, because the menu is shared and a null from one case would
        // otherwise last into the next.
        m_menu.setActions(c.window ? &m_window : nullptr);
        m_menu.prepare(tiles(c.tiles));
        EXPECT_EQ(m_menu.names(), c.shown);

        for (const QString& name : m_menu.names()) {
            // A name is a sub-menu's head if another one starts with it and a slash.
            // itemMenuRotate is one because of "itemMenuRotate/itemMenuRotate0"; that entry itself
            // is not.
            const bool submenu = m_menu.names().filter(QRegExp("^" + QRegExp::escape(name) + "/")).size() > 0;
            // Both logs are cleared, as an entry may call the grid, a tile or the window.
            m_grid.calls.clear();
            m_windowCalls.clear();
            const bool acted = m_menu.triggerNamed(name);
            // Joined so that a stray second call on the other side also breaks the comparison with
            // a list of one.
            const QStringList calls = m_grid.calls + m_windowCalls;
            // Editing entries of a locked layout are shown disabled and do nothing.
            const bool editing = name != "itemMenuNewTab" && name != "itemMenuNewWindow" && name != "itemMenuCameraSetup"
                && name != "itemMenuWebpageSetting";
            // On the locked file tile, itemMenuZoom must be refused while itemMenuNewTab still
            // acts. Heads of sub-menus never act, locked or not.
            if (submenu || (!c.editable && editing)) {
                EXPECT_FALSE(acted) << name.toStdString();
                EXPECT_TRUE(calls.isEmpty()) << name.toStdString();
                continue;
            }
            EXPECT_TRUE(acted) << name.toStdString();
            EXPECT_EQ(calls, QStringList{expected(name, c)}) << name.toStdString();
        }
    }
}

// A grid that is not a viewer window's (the stand-alone player, the event
// search) offers no new tabs, windows or set-up, whatever it is handed.
TEST_F(TileMenu, AReducedGridOffersNoWindowEntries)
{
    m_grid.setProperty("isEditable", true);
    m_grid.setProperty("isUserAdmin", true);
    // Everything else here is in favour of the entries: editable, an administrator, window actions
    // given and a camera tile. Only this flag can be what removes them.
    m_grid.setProperty("standalone", true);
    m_menu.setActions(&m_window);
    m_menu.prepare(tiles({"cam"}));
    for (const char* name : {"itemMenuNewTab", "itemMenuNewWindow", "itemMenuCameraSetup"})
        EXPECT_FALSE(m_menu.names().contains(QString::fromLatin1(name))) << name;
}

// A tile's player: what the camera or file can do, what the user may, and
// what runs now (the tile menu reads them when it opens).
struct PlayerState
{
    // The defaults let a case name only what it needs: {true, 0} is a fisheye player with no
    // recording and no talk rights.
    bool fisheye = false;
    // Recording is offered for 0 only among the cases: with 1 and the right to record, the entry
    // is expected to be gone, while snapshot and talk remain.
    int streamType = 0; // LiveAuto
    bool mayRecord = false, recording = false;
    // Talking needs both the device's support and the user's right; two cases each take one away
    // and expect no entry.
    bool mic = false, mayTalk = false, talking = false;
};

// The entries a tile's player, its fisheye view and the masking screen
// decide: every one shown calls its own function with the state it turns
// to, and none shows where it would do nothing.
TEST_F(TileMenu, ThePlayersEntriesFollowItsStateAndTheScreen)
{
    // The player's state together with what lies outside it: the dewarp and view mode on the
    // tile's model, the steering flag on the tile and the masking flag on the grid.
    struct PlayerCase
    {
        const char* name;
        QString tile;
        PlayerState player;
        bool dewarp = false;
        int viewMode = 0;
        bool fisheyePtz = false;
        bool masking = false;
        QStringList shown; // the entries of this test's kind, in order
    };
    // Listed by view number, so the entry after the head stands for mode 0 and the last one for
    // mode 3.
    const QStringList views = {"itemMenuFisheyeView", "itemMenuFisheyeView/itemMenuFisheyeOriginal",
                               "itemMenuFisheyeView/itemMenuFisheyeSingle", "itemMenuFisheyeView/itemMenuFisheyeQuad",
                               "itemMenuFisheyeView/itemMenuFisheyePanorama"};
    // The inner braces fill PlayerState by position. The steering entry shows for a dewarped view
    // of mode 1 or 2 but not for mode 0, and the view sub-menu appears only once dewarping is on.
    const std::vector<PlayerCase> cases = {
        {"a live camera, all allowed", "cam", {false, 0, true, false, true, true, false}, false, 0, false, false,
         {"itemMenuSnapshot", "itemMenuLocalRecording", "itemMenuTalk"}},
        {"recording and talking", "cam", {false, 0, true, true, true, true, true}, false, 0, false, false,
         {"itemMenuSnapshot", "itemMenuLocalRecording", "itemMenuTalk"}},
        {"playback is not recorded", "cam", {false, 1, true, false, true, true, false}, false, 0, false, false,
         {"itemMenuSnapshot", "itemMenuTalk"}},
        {"an operator without the rights", "cam", {false, 0, false, false, true, false, false}, false, 0, false, false,
         {"itemMenuSnapshot"}},
        {"a camera with no speaker", "cam", {false, 0, false, false, false, true, false}, false, 0, false, false,
         {"itemMenuSnapshot"}},
        {"a fisheye, not dewarped", "cam", {true, 0}, false, 0, false, false,
         {"itemMenuSnapshot", "itemMenuFisheyeDewarp"}},
        {"dewarped in quad", "cam", {true, 0}, true, 2, false, false,
         QStringList{"itemMenuSnapshot", "itemMenuFisheyeDewarp"} + views + QStringList{"itemMenuFisheyePtz"}},
        {"moves open", "cam", {true, 0}, true, 1, true, false,
         QStringList{"itemMenuSnapshot", "itemMenuFisheyeDewarp"} + views + QStringList{"itemMenuFisheyePtz"}},
        {"the lens as it is: nothing to steer", "file", {true, 0}, true, 0, false, false,
         QStringList{"itemMenuSnapshot", "itemMenuFisheyeDewarp"} + views},
        {"a zoom target's picture", "zoom", {}, false, 0, false, false, {"itemMenuSnapshot"}},
        // The masking screen's file: drawn on as it is shown.
        {"the masking screen", "file", {}, false, 0, false, true, {}},
    };
    // Narrows the comparison to the entries this test is about; the rest of the menu is covered by
    // the test above.
    const QStringList mine = {"itemMenuSnapshot", "itemMenuLocalRecording", "itemMenuTalk", "itemMenuFisheyeDewarp",
                              "itemMenuFisheyeView", "itemMenuFisheyePtz"};
    const QStringList hiddenWhenMasking = {"itemMenuZoom", "itemMenuRotate", "itemMenuFillMode"};
    m_grid.setProperty("isEditable", true);
    m_grid.setProperty("isUserAdmin", true);
    m_menu.setActions(&m_window);
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case only, so the tile's pointer to it has to be taken back at the end of
        // the loop.
        QObject player;
        player.setProperty("supportFisheyeDewarp", c.player.fisheye);
        player.setProperty("streamType", c.player.streamType);
        player.setProperty("permissionLocalRecording", c.player.mayRecord);
        player.setProperty("localRecordingStatus", c.player.recording);
        player.setProperty("supportMic", c.player.mic);
        player.setProperty("permissionMic", c.player.mayTalk);
        player.setProperty("micStatus", c.player.talking);
        // first() needs a match, so a case may name only tiles that SetUp adds.
        QObject* tile = tiles({c.tile}).first().value<QObject*>();
        tile->setProperty("player", QVariant::fromValue<QObject*>(&player));
        // Whether steering is on is kept on the tile, not on the player or the model.
        tile->setProperty("ptzControlActive", c.fisheyePtz);
        MediaLayoutItemViewModel* model = nullptr;
        for (const auto& m : m_models)
            if (m->itemId() == c.tile)
                model = m.get();
        // Written in every case, on or off, because the models are shared and the camera would
        // otherwise stay dewarped from an earlier one.
        model->setFisheyeDewarpEnable(c.dewarp);
        model->setFisheyeViewMode(static_cast<MediaLayoutItemViewModel::FisheyeViewMode>(c.viewMode));
        // Also written every time, as the grid is shared by the cases.
        m_grid.setProperty("isMaskingMode", c.masking);
        m_menu.prepare(tiles({c.tile}));
        QStringList shown;
        // Only the part before the slash is looked up, so a sub-menu's entries are kept along with
        // their head.
        for (const QString& name : m_menu.names())
            if (mine.contains(name.section('/', 0, 0)))
                shown.append(name);
        EXPECT_EQ(shown, c.shown);
        // Checked only on the masking screen; the other cases do not say whether these entries
        // show.
        for (const QString& name : hiddenWhenMasking)
            if (c.masking)
                EXPECT_FALSE(m_menu.names().contains(name)) << name.toStdString();

        // What each entry does, turned the other way from how it stands.
        auto expected = [&](const QString& name) -> QString {
            const QString on = c.tile;
            if (name == "itemMenuSnapshot")
                return "takeSnapshot(" + on + ")";
            // The entry asks for the opposite of the present state: a tile that is recording must
            // get "setLocalRecording(cam,false)".
            if (name == "itemMenuLocalRecording")
                return "setLocalRecording(" + on + "," + (c.player.recording ? "false" : "true") + ")";
            if (name == "itemMenuTalk")
                return "setTalk(" + on + "," + (c.player.talking ? "false" : "true") + ")";
            if (name == "itemMenuFisheyeDewarp")
                return "setFisheyeDewarp(" + on + "," + (c.dewarp ? "false" : "true") + ")";
            if (name == "itemMenuFisheyePtz")
                return "setFisheyePtzControl(" + on + "," + (c.fisheyePtz ? "false" : "true") + ")";
            // The position in the list is the mode number, so "Quad" at index 2 must give
            // "setFisheyeViewMode(cam,2)".
            const QStringList modes = {"Original", "Single", "Quad", "Panorama"};
            for (int mode = 0; mode < modes.size(); ++mode)
                if (name == "itemMenuFisheyeView/itemMenuFisheye" + modes[mode])
                    return "setFisheyeViewMode(" + on + "," + QString::number(mode) + ")";
            return QString();
        };
        for (const QString& name : shown) {
            if (name == "itemMenuFisheyeView")
                continue; // a sub-menu
            m_grid.calls.clear();
            EXPECT_TRUE(m_menu.triggerNamed(name)) << name.toStdString();
            EXPECT_EQ(m_grid.calls, QStringList{expected(name)}) << name.toStdString();
        }
        // The current view and the states are drawn checked.
        const auto checked = [&](const QString& path) {
            // Starts from the menu's own rows and switches to a sub-menu's only for a path with a
            // slash.
            MenuModel* rows = &m_menu;
            QString last = path;
            if (path.contains('/')) {
                // submenu() takes a row number, but names() also lists the nested entries, so
                // those are filtered out before counting. With "a", "a/b" and "c", the row of "c"
                // is 1 and not 2.
                const int at = m_menu.names().filter(QRegExp("^[^/]*$")).indexOf(path.section('/', 0, 0));
                rows = qobject_cast<MenuModel*>(m_menu.submenu(at));
                last = path.section('/', 1);
            }
            // If the sub-menu is not found there are no rows to go through, so the answer is false
            // and the expectation fails instead of crashing on a null pointer.
            for (const auto& row : rows ? rows->rows() : std::vector<Corvane::Media::MenuRow>{})
                if (row.name == last)
                    return row.checked;
            return false;
        };
        if (c.player.recording)
            EXPECT_TRUE(checked("itemMenuLocalRecording"));
        if (c.dewarp) {
            EXPECT_TRUE(checked("itemMenuFisheyeDewarp"));
            const QStringList modes = {"Original", "Single", "Quad", "Panorama"};
            // In the quad case viewMode is 2, so the entry that must be checked is
            // "itemMenuFisheyeView/itemMenuFisheyeQuad".
            EXPECT_TRUE(checked("itemMenuFisheyeView/itemMenuFisheye" + modes[c.viewMode]));
        }
        // The player is destroyed when this pass of the loop ends, and the tile lives on; without
        // this it would keep a pointer to a dead object.
        tile->setProperty("player", QVariant());
    }
}

} // namespace

#include "TileMenuModelTest.moc"
