// The shortcut box's buttons over what is in use × the search setting: the buttons shown, in the list's order, and for every
// shown button (and its menu's entries) the one call it makes.

#include "MenuFakes.h"
#include "ShortcutBoxListModel.h"
#include "ShortcutBoxModel.h"

#include <MenuModel.h>
#include <Settings/QLocalSettings.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Corvane::Viewer::ShortcutBoxContext;
using Corvane::Viewer::ShortcutBoxModel;

namespace {

// The list's order of a first start, and its in-use table.
const QList<int> kOrder = {0, 1, 2, 3, 14, 4, 5, 6, 7, 8, 9, 10, 11};
QList<bool> InUse(const QList<int>& used)
{
    QList<bool> table;
    for (int i = 0; i < 15; ++i)
        table.append(used.contains(i));
    return table;
}

TEST(ShortcutBox, EachShownButtonMakesItsCall)
{
    struct Case
    {
        const char* what;
        QList<int> used;
        bool admin;
        bool search;
        QStringList shown;
    };
    const QStringList searchMenu = {
        "shortcutSearchButton", "shortcutSearchButton/shortcutSearchEventItem=openSearch(0)",
        "shortcutSearchButton/shortcutSearchAiItem=openSearch(1)", "shortcutSearchButton/shortcutSearchSmartItem=openSearch(2)",
        "shortcutSearchButton/shortcutSearchTextItem=openSearch(3)"};
    const QStringList rest = {"priorityAlarmButton=showAlarmPanel()",       "shortcutVolumeButton=openVolume()",
                              "shortcutFullScreenButton=toggleFullScreen()", "shortcutLayoutClearButton=clearLayout()",
                              "shortcutChannelNameButton=toggleChannelNames()", "shortcutDashboardButton=openDashboard()"};
    const QList<int> defaults = {0, 14, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<Case> cases = {
        {"a first start, administrator", defaults, true, true,
         searchMenu + QStringList{"shortcutMaskingButton=openMasking()", "shortcutSetupButton=openSetup()",
                                  "shortcutDeviceRegisterButton",
                                  "shortcutDeviceRegisterButton/shortcutAddDeviceItem=openAddDevice()",
                                  "shortcutDeviceRegisterButton/shortcutAutoRegisterItem=autoRegister()",
                                  "shortcutDeviceRegisterButton/shortcutDdnsP2pItem=openDdnsP2pRegister()"}
             + rest},
        // No searches when searching is off.
        {"searches off", defaults, true, false,
         QStringList{"shortcutMaskingButton=openMasking()", "shortcutSetupButton=openSetup()",
                     "shortcutDeviceRegisterButton", "shortcutDeviceRegisterButton/shortcutAddDeviceItem=openAddDevice()",
                     "shortcutDeviceRegisterButton/shortcutAutoRegisterItem=autoRegister()",
                                  "shortcutDeviceRegisterButton/shortcutDdnsP2pItem=openDdnsP2pRegister()"}
             + rest},
        // Neither the set-up nor the device registration for a user who is
        // no administrator.
        {"a first start, operator", defaults, false, true,
         searchMenu + QStringList{"shortcutMaskingButton=openMasking()"} + rest},
        {"the searches' own buttons", {1, 2, 3, 14}, false, true,
         {"shortcutEventSearchButton=openSearch(0)", "shortcutAiSearchButton=openSearch(1)",
          "shortcutSmartSearchButton=openSearch(2)", "shortcutMaskingButton=openMasking()"}},
        {"text search and health check are never buttons", {12, 13, 14}, true, true,
         {"shortcutMaskingButton=openMasking()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuTest::FakeView view;
        MenuTest::FakeActions actions;
        ShortcutBoxContext context;
        context.window = &actions;
        context.view = &view;
        context.order = kOrder;
        context.inUse = InUse(c.used);
        context.searchEnabled = c.search;
        context.isAdmin = c.admin;
        context.alarmsWaiting = context.canClearLayout = context.canAutoRegister = true;
        Corvane::Media::MenuModel box;
        box.setRows(ShortcutBoxModel::rowsFor(context));
        QStringList did;
        for (const QString& name : box.names()) {
            view.calls.clear();
            actions.calls.clear();
            const bool acted = box.triggerNamed(name);
            const QStringList calls = view.calls + actions.calls;
            EXPECT_EQ(calls.size(), acted ? 1 : 0) << name.toStdString();
            did.append(acted ? name + "=" + calls.join(';') : name);
        }
        EXPECT_EQ(did, c.shown);
    }
}

// What the buttons show follows the state: a waiting alarm, a layout to
// clear, the check of full screen, names and volume.
TEST(ShortcutBox, ButtonsFollowTheState)
{
    ShortcutBoxContext context;
    MenuTest::FakeActions actions;
    context.window = &actions;
    context.order = kOrder;
    context.inUse = InUse({6, 7, 8, 9, 10});
    context.fullScreen = true;
    Corvane::Media::MenuModel box;
    box.setRows(ShortcutBoxModel::rowsFor(context));
    ASSERT_EQ(box.count(), 5);
    EXPECT_FALSE(box.entry(0).value("enabled").toBool()) << "no alarm waits";
    EXPECT_FALSE(box.entry(1).value("checked").toBool());
    EXPECT_TRUE(box.entry(2).value("checked").toBool()) << "full screen";
    EXPECT_FALSE(box.entry(3).value("enabled").toBool()) << "nothing to clear";
}

// Over the stored list: the model follows the list's saves and shows the
// box's buttons for what was saved.
TEST(ShortcutBox, TheModelFollowsTheStoredList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Corvane::QLocalSettings settings(dir.filePath(QStringLiteral("viewer_settings.ini")), QSettings::IniFormat, nullptr,
                                     dir.filePath(QStringLiteral("machine-id")));
    ShortcutBoxListModel list(&settings);
    MenuTest::FakeActions actions;
    ShortcutBoxModel box;
    box.setProperty("actions", QVariant()); // no window: the window's buttons are left out
    box.setShortcuts(&list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.count() > 0; }, 2000));
    EXPECT_FALSE(box.names().contains(QStringLiteral("shortcutSetupButton")));
    EXPECT_TRUE(box.names().contains(QStringLiteral("shortcutFullScreenButton")));
    // Full screen cleared and saved: its button goes.
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.data(list.index(row), ShortcutBoxListModel::MenuEnumRole).toInt() == 8)
            list.setData(list.index(row), false, ShortcutBoxListModel::InUseRole);
    list.saveShortcutSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.names().contains(QStringLiteral("shortcutFullScreenButton")); }, 2000));
    EXPECT_EQ(ShortcutBoxModel::textOf(8), QStringLiteral("Full Screen"));
    EXPECT_EQ(ShortcutBoxModel::textOf(12), QString());
}

} // namespace
