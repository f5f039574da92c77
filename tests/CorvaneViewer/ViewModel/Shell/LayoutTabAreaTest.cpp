// The window's tab bar over the real core, offscreen: every tab has its own
// grid and only the shown one holds streams, an unsaved layout's tab shows
// "* " and reports its layout when closed unsaved, "Close other tabs" and
// Ctrl+W leave one new "Layout" tab, and a sequence cycles through its
// layouts and starts again when it is stored anew.

#include "ShellCoreRig.h"

#include <Player/CorvaneMediaPlayer.h>
#include <QCoreServiceMediaLink.h>

#include <LayoutNavigationViewModel.h>
#include <LayoutTabListModel.h>
#include <LayoutTabModel.h>
#include <ShellRegistration.h>

#include <Controller/ControllerManager.h>
#include <Crypto/PasswordDigest.h>
#include <Define/DefineQmlRegistration.h>
#include <QCoreServiceDatabase.h>
#include <Player/MediaFrameworkRegistration.h>
#include <ViewingGridRegistration.h>

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QVariant>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Core;
using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

constexpr const char* kAdminId = "5e2d7c1b-3a4f-4b6e-8d9c-0f1e2d3c4b5a";

// Loads the real tab bar QML into a window and drives it from C++. SetUp prepares the core's data
// first, then the view model, then the context properties, and loads the QML last. The tests act
// through call and openStored, which invoke functions of the root item, and read the outcome
// through page, gridOf, shownText and the navigation model.
class TabArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The QML engine resolves types while it loads a document, so the registrations have to be
        // done before setSource.
        RegisterShellQmlTypes();
        Corvane::Media::RegisterViewingGridTypes();
        CorvaneViewerDefine::RegisterDefineQmlTypes();
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminId;
        setup->password = Corvane::PasswordDigest(kAdminId, "Tq7!mercury");
        ASSERT_TRUE(Ask(&ICoreService::SetupService, setup)->isSuccess());
        QCoreServiceReplyPtr login;
        rig.bridge->Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &receiver,
                          [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        ASSERT_TRUE(WaitFor([&] { return !login.isNull(); }));
        ASSERT_TRUE(login->isSuccess());
        SaveLayout("layout-1", "Lobby");
        SaveLayout("layout-2", "Gate");
        SaveSequence({"layout-1", "layout-2", "layout-1"});

        // Built once the login and the stored data are in place, and handed to QML as a plain
        // pointer that the fixture goes on owning.
        navigation = std::make_unique<LayoutNavigationViewModel>(rig.bridge.get());
        view.rootContext()->setContextProperty(QStringLiteral("layoutNavigationViewModel"), navigation.get());
        Corvane::Media::registerMediaFrameworkTypes();
        view.rootContext()->setContextProperty(QStringLiteral("gControllerManager"), &controller);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The context properties above must be set by now, since bindings are evaluated for the
        // first time during this load.
        view.setSource(QUrl(QStringLiteral("qrc:/Qml/View/LayoutTab/LayoutTabArea.qml")));
        // Prints the first QML error on failure. value(0) gives an empty error, not an
        // out-of-range access, when the list has none.
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(640, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void TearDown() override
    {
        // An empty source destroys the root item. Doing this first means no QML binding is left to
        // react when the navigation model is deleted on the next line.
        view.setSource(QUrl());
        navigation.reset();
    }

    void SaveLayout(const std::string& id, const std::string& name)
    {
        auto request = std::make_shared<SaveLayoutRequest>();
        request->layout.layoutID = id;
        request->layout.userName = "admin";
        request->layout.name = name;
        ASSERT_TRUE(Ask(&ICoreService::SaveLayout, request)->isSuccess());
        // The name is compared because an id that is already stored would be found at once under
        // its old name.
        ASSERT_TRUE(WaitFor([&] {
            Layout found;
            return rig.bridge->DB()->FindLayout(id, found) && found.name == name;
        }));
    }

    // The sequence "Tour", one second per layout.
    void SaveSequence(const std::vector<std::string>& layouts, const std::string& name = "Tour")
    {
        auto sequence = std::make_shared<SaveSequenceLayoutRequest>();
        sequence->sequenceLayout.sequenceID = "sequence-1";
        sequence->sequenceLayout.userName = kAdminId;
        sequence->sequenceLayout.name = name;
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            SequenceLayoutItem item;
            item.sequenceItemID = "step-" + std::to_string(i);
            item.layoutID = layouts[i];
            item.delayMs = 1;
            item.order = static_cast<int>(i);
            sequence->sequenceLayout.items.push_back(item);
        }
        ASSERT_TRUE(Ask(&ICoreService::SaveSequenceLayout, sequence)->isSuccess());
        // The sequence id is the same for each save, so finding it proves nothing the second time.
        // Name and number of steps have to match as well: going from "Tour" with three layouts to
        // "Night tour" with two, the old entry fails both checks.
        ASSERT_TRUE(WaitFor([&] {
            SequenceLayout found;
            return rig.bridge->DB()->FindSequenceLayout("sequence-1", found) && found.name == name
                && found.items.size() == layouts.size();
        }));
    }

    // Makes a bridge request synchronous: the callback fills the local, and the wait runs until it
    // is set. The result stays null if no reply came in that time.
    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr Ask(void (Service::*operation)(const std::shared_ptr<Request>&, const Corvane::ResponseHandler&),
                             const std::shared_ptr<Given>& request)
    {
        QCoreServiceReplyPtr got;
        rig.bridge->RequestToCoreService(operation, &receiver, request,
                                         [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        WaitFor([&] { return !got.isNull(); });
        return got;
    }

    QObject* area() { return view.rootObject(); }
    // Functions written in QML take and return QVariant when called through invokeMethod, hence
    // the wrapping on both sides. If the call fails, the result stays empty and the page comes out
    // null.
    QObject* page(int index)
    {
        QVariant result;
        QMetaObject::invokeMethod(area(), "pageAt", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, index));
        return result.value<QObject*>();
    }
    // Passes a null page on as a null grid, so a test can check the grid alone.
    QObject* gridOf(QObject* tabPage) { return tabPage ? tabPage->property("grid").value<QObject*>() : nullptr; }
    int tabCount() { return navigation->layoutTabModel()->count(); }
    int current() { return area()->property("currentIndex").toInt(); }
    // The text the tab button shows.
    QString shownText(int index)
    {
        QQuickItem* button = nullptr;
        // A std::function because the lambda calls itself, which it could not do through an auto
        // variable. The search ends at the first match.
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (!item || button)
                return;
            if (item->objectName() == QStringLiteral("layoutTab_%1").arg(index))
                button = item;
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(view.contentItem());
        if (!button)
            return QStringLiteral("<none>");
        for (QQuickItem* child : button->childItems())
            if (child->objectName() == QLatin1String("layoutTabText"))
                return child->property("text").toString();
        return QStringLiteral("<no text>");
    }
    // Invokes a function of the root item with as many arguments as were given, since invokeMethod
    // looks the function up by name and argument list. An invalid QVariant means "not given". An
    // index of 0 is still a valid QVariant, so call("selectTab", 0) passes its argument.
    void call(const char* method, const QVariant& a = QVariant(), const QVariant& b = QVariant(),
              const QVariant& c = QVariant())
    {
        if (c.isValid())
            QMetaObject::invokeMethod(area(), method, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
        else if (b.isValid())
            QMetaObject::invokeMethod(area(), method, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        else if (a.isValid())
            QMetaObject::invokeMethod(area(), method, Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(area(), method);
    }
    // Opens a stored layout as the layout tree does: loaded into a model of
    // its own, handed over with its id and name.
    void openStored(const char* id, const char* name)
    {
        // The load must come first: the view model passed to openLayout is expected to hold this
        // layout already.
        navigation->loadFromCoreService(QString::fromLatin1(id));
        call("openLayout", QString::fromLatin1(id), QString::fromLatin1(name),
             QVariant::fromValue<QObject*>(navigation->layoutViewModel()));
    }

    // Members are destroyed in reverse order, so the view goes first and the rig last. The
    // navigation model keeps a plain pointer to the rig's bridge and must not outlive it.
    ShellCoreRig rig;
    QObject receiver;
    // The real keyboard manager (its thread never opens a device here).
    Corvane::Media::ControllerManager controller;
    std::unique_ptr<LayoutNavigationViewModel> navigation;
    QQuickView view;
};

TEST_F(TabArea, OwnGridPerTabUnsavedMarkAndClosing)
{
    navigation->makeNewTab();
    ASSERT_EQ(tabCount(), 1);
    // Polled, because the text is read from the items on screen and not from the model.
    ASSERT_TRUE(WaitFor([&] { return shownText(0) == QStringLiteral("Layout"); })) << shownText(0).toStdString();
    openStored("layout-1", "Lobby");
    openStored("layout-2", "Gate");
    ASSERT_EQ(tabCount(), 3);
    // A newly opened layout becomes the current tab: the new tab is 0, Lobby 1 and Gate 2.
    EXPECT_EQ(current(), 2);
    // Opened again: its tab is selected, none added.
    openStored("layout-1", "Lobby");
    EXPECT_EQ(tabCount(), 3);
    EXPECT_EQ(current(), 1);

    // Each tab its own grid, showing its own layout; only the shown one may
    // open streams.
    struct Expect {
        // One row per tab. An empty layout id means the id is not checked, as a new tab's id is
        // generated and not known here.
        int index;
        const char* layout;
        bool shown;
    };
    const Expect grids[] = {{0, "", false}, {1, "layout-1", true}, {2, "layout-2", false}};
    for (const Expect& e : grids) {
        QObject* grid = gridOf(page(e.index));
        ASSERT_NE(grid, nullptr) << e.index;
        // The flag is the inverse of "shown". With tab 1 current, grids 0 and 2 must be suspended
        // and grid 1 must not.
        EXPECT_EQ(grid->property("mediaSuspended").toBool(), !e.shown) << e.index;
        if (*e.layout) {
            EXPECT_EQ(grid->property("layout").value<QObject*>()->property("layoutId").toString(),
                      QString::fromLatin1(e.layout));
        }
    }
    EXPECT_NE(gridOf(page(0)), gridOf(page(1)));
    // Moving from tab 1 to tab 2 has to swap the two flags during the call, as nothing waits
    // before they are read.
    call("selectTab", 2);
    EXPECT_TRUE(gridOf(page(1))->property("mediaSuspended").toBool());
    EXPECT_FALSE(gridOf(page(2))->property("mediaSuspended").toBool());

    // An edited layout's tab shows "* "; closed unsaved, its layout is
    // reported so that the tree drops the edit.
    QSignalSpy closedUnsaved(area(), SIGNAL(tabsClosedWithoutSave(QVariant)));
    // Setting saveStatus to false is how these tests mark a layout as edited; nothing in it really
    // changes.
    gridOf(page(2))->property("layout").value<QObject*>()->setProperty("saveStatus", false);
    EXPECT_TRUE(WaitFor([&] { return shownText(2) == QStringLiteral("* Gate"); })) << shownText(2).toStdString();
    EXPECT_EQ(shownText(1), QStringLiteral("Lobby"));
    call("closeTabAt", 2);
    EXPECT_EQ(tabCount(), 2);
    // Closing the current last tab, index 2 of three, moves the selection to its left neighbour.
    EXPECT_EQ(current(), 1);
    ASSERT_EQ(closedUnsaved.count(), 1);
    EXPECT_EQ(closedUnsaved.first().at(0).toStringList(), QStringList{QStringLiteral("layout-2")});
    // A saved one closes without a report.
    call("closeTabAt", 1);
    EXPECT_EQ(closedUnsaved.count(), 1);

    // "Close other tabs" then Ctrl+W: one new "Layout" tab.
    openStored("layout-1", "Lobby");
    // Tab 0 is the new, never stored layout. Marked as edited, it must be reported too when "Close
    // other tabs" closes it, which raises the spy's count from 1 to 2.
    gridOf(page(0))->property("layout").value<QObject*>()->setProperty("saveStatus", false);
    call("closeAllBut", 1);
    ASSERT_EQ(tabCount(), 1);
    EXPECT_EQ(navigation->layoutTabModel()->at(0)->uuid(), QStringLiteral("layout-1"));
    // The kept tab was at index 1 and moves to 0 once the tab before it is gone, so the current
    // index has to follow.
    EXPECT_EQ(current(), 0);
    ASSERT_EQ(closedUnsaved.count(), 2); // the new layout had unsaved edits
    // Key events reach the shortcut through the active window, so the window is activated before
    // the keys are sent.
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keySequence(&view, QKeySequence(QStringLiteral("Ctrl+W")));
    // The count is 1 both before and after, because the closed tab is replaced at once. The
    // changed id is what shows that Ctrl+W took effect.
    ASSERT_TRUE(WaitFor([&] { return tabCount() == 1 && navigation->layoutTabModel()->at(0)->uuid() != "layout-1"; }));
    EXPECT_EQ(navigation->layoutTabModel()->at(0)->text(), QStringLiteral("Layout"));
    EXPECT_NE(gridOf(page(0)), nullptr);
    EXPECT_FALSE(gridOf(page(0))->property("mediaSuspended").toBool());
}

TEST_F(TabArea, KeyboardTabButtonsSelectOpenTabsInScreenMode)
{
    using Corvane::Media::ControllerKpd4100;
    using Corvane::Media::ControllerModel;
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    navigation->makeNewTab();
    openStored("layout-1", "Lobby");
    openStored("layout-2", "Gate");
    ASSERT_EQ(tabCount(), 3);
    // One key press and the tab that must be current after it. The rows build on each other, since
    // each starts from the tab the previous one left.
    struct Press
    {
        ControllerModel::ControllerMode mode;
        ControllerKpd4100::ControllerButtonAction action;
        int current;
    };
    // Starting at tab 2, the expected path is 0, 2, 2, 1, 1, 1. The third press asks for a fourth
    // tab, the fifth comes in PTZ mode and the last is not a tab button, so these three must leave
    // the selection alone.
    const Press presses[] = {
        {ControllerModel::ScreenMode, ControllerKpd4100::MoveLayoutTab1, 0},
        {ControllerModel::ScreenMode, ControllerKpd4100::MoveLayoutTab3, 2},
        {ControllerModel::ScreenMode, ControllerKpd4100::MoveLayoutTab4, 2}, // only three open
        {ControllerModel::ScreenMode, ControllerKpd4100::MoveLayoutTab2, 1},
        {ControllerModel::PtzMode, ControllerKpd4100::MoveLayoutTab1, 1}, // PTZ mode: no tab change
        {ControllerModel::ScreenMode, ControllerKpd4100::MoveLeftWindow, 1},
    };
    for (const Press& press : presses) {
        // Emitting the manager's signal takes the place of a key press on the device. The index is
        // read right after it, so the tab change has to happen during the emit.
        emit controller.buttonChanged(press.mode, press.action);
        EXPECT_EQ(current(), press.current) << int(press.action);
    }
}

TEST_F(TabArea, SequenceCyclesAndRestartsWhenStoredAgain)
{
    navigation->makeNewTab();
    call("openSequence", QStringLiteral("sequence-1"), QStringLiteral("Tour"));
    ASSERT_EQ(tabCount(), 2);
    // Fetched once and used to the end of the test, which relies on the tab keeping the same page
    // when the sequence is stored again.
    QObject* tour = page(1);
    ASSERT_TRUE(tour->property("isSequence").toBool());
    // Asks for the grid on each call instead of keeping a pointer, so it reads whichever grid the
    // page has at that moment.
    const auto shownLayout = [&] {
        QObject* grid = gridOf(tour);
        return grid ? grid->property("layout").value<QObject*>()->property("layoutId").toString() : QString();
    };
    EXPECT_EQ(shownLayout(), QStringLiteral("layout-1"));
    EXPECT_EQ(shownText(1), QStringLiteral("Tour")); // a sequence never shows "* "

    // One second each: layout-1, layout-2, layout-1, then the first again.
    const char* const order[] = {"layout-2", "layout-1", "layout-1"};
    // The sequence is layout-1, layout-2, layout-1 and starts at position 0, so the moves lead to
    // 1, 2 and back to 0. Positions 2 and 0 both show layout-1, so the layout id alone could not
    // show the wrap to the start.
    const int positions[] = {1, 2, 0};
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(WaitFor([&] { return tour->property("position").toInt() == positions[step]; }, std::chrono::seconds(5)))
            << "step " << step << " at " << tour->property("position").toInt();
        EXPECT_EQ(shownLayout(), QString::fromLatin1(order[step])) << step;
    }
    // Paused, then stored again with two layouts and a new name: the tab is
    // renamed and shows the first layout, still paused.
    QMetaObject::invokeMethod(tour, "setPaused", Q_ARG(QVariant, true));
    // The new order begins with layout-2. The sequence last stood on layout-1, so seeing layout-2
    // at position 0 proves a restart with the new steps.
    SaveSequence({"layout-2", "layout-1"}, "Night tour");
    ASSERT_TRUE(WaitFor([&] { return navigation->layoutTabModel()->at(1)->text() == QStringLiteral("Night tour"); }));
    ASSERT_TRUE(WaitFor([&] { return shownLayout() == QStringLiteral("layout-2"); }));
    EXPECT_EQ(tour->property("position").toInt(), 0);
    // Longer than one step takes, and qWait keeps processing events, so a timer left running would
    // have moved the position by now.
    QTest::qWait(1500);
    EXPECT_EQ(tour->property("position").toInt(), 0) << "a paused sequence moved on";
    // Resuming goes on from position 0 of the new list, so the next layout is its second one,
    // layout-1.
    QMetaObject::invokeMethod(tour, "setPaused", Q_ARG(QVariant, false));
    ASSERT_TRUE(WaitFor([&] { return tour->property("position").toInt() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(shownLayout(), QStringLiteral("layout-1"));

    // Hidden, it stops where it is; shown again, it goes on.
    call("selectTab", 0);
    const int at = tour->property("position").toInt();
    QTest::qWait(1500);
    EXPECT_EQ(tour->property("position").toInt(), at);
    call("selectTab", 1);
    // Checks for any change instead of a fixed position, because it matters here only that the
    // sequence runs again from where it stopped.
    ASSERT_TRUE(WaitFor([&] { return tour->property("position").toInt() != at; }, std::chrono::seconds(5)));
}

} // namespace

namespace {

// Depth-first search for an item that can be clicked: the name matches, it is visible and it has a
// height. An item that has the name but is hidden does not end the search. shownText differs in
// that it takes the first match, visible or not.
QQuickItem* FindShown(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible() && item->height() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindShown(child, name))
            return found;
    return nullptr;
}

} // namespace

// "Save Layout As.." from the tab's menu: the tab then shows the copy, by
// its name and without the "* " of unsaved edits, and the layout it showed
// is reported so that the tree drops the edits the copy took.
TEST_F(TabArea, SaveAsFromTheTabMenuShowsTheCopy)
{
    // The grid saves through the viewer's link to the core, as in the program.
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(std::make_shared<Corvane::Viewer::QCoreServiceMediaLink>(rig.bridge.get()));
    // The core link is static and would outlive this test, while it refers to the rig's bridge. A
    // destructor clears it even when an ASSERT leaves the body early, and it runs before the
    // fixture's rig is destroyed.
    struct Unlink {
        ~Unlink() { Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr); }
    } unlink;
    // No new tab was made before, so the opened layout is tab 0 and the sole one.
    openStored("layout-1", "Lobby");
    ASSERT_EQ(tabCount(), 1);
    gridOf(page(0))->property("layout").value<QObject*>()->setProperty("saveStatus", false);
    ASSERT_TRUE(WaitFor([&] { return shownText(0) == QStringLiteral("* Lobby"); })) << shownText(0).toStdString();
    QSignalSpy closedUnsaved(area(), SIGNAL(tabsClosedWithoutSave(QVariant)));

    // Clicks the middle of an item with real mouse events. Grabbing the window first renders a
    // frame, which settles pending layout work, so the position is computed from the item's final
    // place.
    auto click = [&](QQuickItem* item, Qt::MouseButton button) {
        view.grabWindow();
        QTest::mouseClick(&view, button, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    QQuickItem* tab = FindShown(view.contentItem(), QStringLiteral("layoutTab_0"));
    ASSERT_NE(tab, nullptr);
    click(tab, Qt::RightButton);
    QQuickItem* saveAs = nullptr;
    // The assignment inside the condition is intended: the found item ends the wait and is kept
    // for the click below. The menu is not expected to be there right after the right click.
    ASSERT_TRUE(WaitFor([&] { return (saveAs = FindShown(view.contentItem(), QStringLiteral("tabMenuSaveLayoutAs"))); }));
    click(saveAs, Qt::LeftButton);
    QQuickItem* field = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (field = FindShown(view.contentItem(), QStringLiteral("layoutNameField"))); }));
    // The dialog proposes the current name with "#" appended, taken from the plain name "Lobby"
    // and not from the "* Lobby" on the tab.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Lobby#"));
    field->setProperty("text", QStringLiteral("Lobby copy"));
    QQuickItem* ok = FindShown(view.contentItem(), QStringLiteral("layoutNameOk"));
    ASSERT_NE(ok, nullptr);
    click(ok, Qt::LeftButton);

    ASSERT_TRUE(WaitFor([&] { return shownText(0) == QStringLiteral("Lobby copy"); })) << shownText(0).toStdString();
    // The tab's id must have changed to that of the copy. The same id is then looked up in the
    // core and compared with the grid's layout, so tab, grid and store have to agree.
    const QString copyId = navigation->layoutTabModel()->at(0)->uuid();
    EXPECT_NE(copyId, QStringLiteral("layout-1"));
    Layout copy;
    ASSERT_TRUE(rig.bridge->DB()->FindLayout(copyId.toStdString(), copy));
    EXPECT_EQ(copy.name, "Lobby copy");
    EXPECT_EQ(gridOf(page(0))->property("layout").value<QObject*>()->property("layoutId").toString(), copyId);
    // Exactly one report, naming the layout the tab showed before and not the copy.
    ASSERT_EQ(closedUnsaved.count(), 1);
    EXPECT_EQ(closedUnsaved.first().at(0).toStringList(), QStringList{QStringLiteral("layout-1")});
    // The layout it was is as the core holds it.
    Layout original;
    ASSERT_TRUE(rig.bridge->DB()->FindLayout("layout-1", original));
    EXPECT_EQ(original.name, "Lobby");
}
