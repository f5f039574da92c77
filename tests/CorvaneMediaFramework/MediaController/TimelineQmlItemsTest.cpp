// The timeline's QML pop-ups (bookmark editor, export password check,
// export dialog, smart-search filter) and drawing items (scroll bar and
// buttons, selected range, seek bar) over their models, driven by
// objectName and checked on screen.

#include "FakeTimelineLink.h"

#include <MediaController/BookmarkModel.h>
#include <MediaController/ExportVideoModel.h>
#include <MediaController/GraphAreaModel.h>
#include <MediaController/MediaControlModel.h>
#include <Player/CorvaneMediaPlayer.h>

#include <CorvaneMediaParam.h>
#include <Define/DefineQmlRegistration.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>
#include <MediaController/MediaControllerRegistration.h>

#include <Requests/DeviceBookmarkRequests.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Corvane::Device::DeviceAddBookmarkRequest;
using Corvane::Device::DeviceUpdateBookmarkRequest;
using Corvane::Media::BookmarkModel;

namespace {

// Depth-first search by objectName that starts with the item itself and returns the first match,
// or null. It walks the visual tree, since items made by a Repeater are visual children without
// having to be QObject children of the same parent.
QQuickItem* FindItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

// The helpers look items up from the view's root, so load() has to run before item(), type() or
// click().
class TimelineQmlItemsTest : public TimelineTest::LinkFixture
{
protected:
    void SetUp() override
    {
        Corvane::Media::RegisterMediaControllerTypes();
        // SetUp() runs for every test, while the static's initialiser runs once per process, so
        // these types are registered a single time.
        static const bool defines = [] {
            CorvaneViewerDefine::RegisterDefineQmlTypes();
            return true;
        }();
        (void)defines;
    }

    // Shows the window and waits for its exposure, because the mouse, keyboard and screenshot
    // helpers all act on a real window. The view takes its size from the root item, so a test that
    // sets the root's width resizes the window too.
    QQuickItem* load(const char* file)
    {
        view.setSource(QUrl(QString("qrc:/MediaController/") + file));
        EXPECT_EQ(view.status(), QQuickView::Ready);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        return view.rootObject();
    }

    // Searches again on every call, so delegates created after loading are found. It returns null
    // for an unknown name, and most callers use the result directly.
    QQuickItem* item(const char* name) { return FindItem(view.rootObject(), name); }

    // Sends real key presses, so length limits and key handlers apply as they do for a user. The
    // text has to be Latin-1, and an empty text just clears the field and leaves it focused.
    void type(const char* field, const QString& text)
    {
        QQuickItem* input = item(field);
        // A fatal assertion returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(input);
        input->setProperty("text", "");
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(&view, c.toLatin1());
    }

    void click(const char* name)
    {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button);
        // The centre is mapped to scene coordinates, which are the window's coordinates in a
        // QQuickView, so the click passes through normal hit testing.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Saves a picture for people to look at; nothing is compared with a reference. The test fails
    // here only if the file can't be written.
    void shot(const QString& name)
    {
        // Gives the scene graph time to draw the latest changes before the grab.
        QTest::qWait(50);
        QImage image = view.grabWindow();
        // When the window can't be read back directly, the same window is taken from the screen.
        if (image.isNull() && view.screen())
            image = view.screen()->grabWindow(view.winId()).toImage();
        QDir().mkpath(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS));
        EXPECT_TRUE(image.save(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS "/") + name + ".png"));
    }

    // A fixture member, so it outlives the objects local to a test body, including those created
    // with its engine.
    QQuickView view;
};

TEST_F(TimelineQmlItemsTest, BookmarkNamesAreRequiredAndBounded)
{
    // The markup in the name shows whether the title would interpret it; the checks below expect
    // the tags to appear as typed.
    link->devices["d1"].channels["1"].name = "<b>Gate</b>";
    BookmarkModel model;
    model.onSelectedChannelChanged("d1", "1");
    model.newBookmark("d1", "1", -1, 1715331600000ull, 1715331660000ull);
    QQuickItem* root = load("BookmarkPopupView.qml");
    root->setProperty("bookmarkModel", QVariant::fromValue<QObject*>(&model));
    // The signal is declared in QML and has no C++ member pointer, hence the string form.
    QSignalSpy seek(root, SIGNAL(seekRequested(QVariant)));
    // The argument tells whether an existing bookmark is edited. Opening for a new one asks for a
    // seek once; the later opening with true adds none, so the count stays at 1.
    QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, false));
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(seek.count(), 1);
    // Device names are plain text.
    EXPECT_EQ(item("bookmarkPopupTitle")->property("text").toString(), "bookmark - <b>Gate</b>");
    EXPECT_EQ(item("bookmarkPopupTitle")->property("textFormat").toInt(), int(Qt::PlainText));

    // Three spaces count as blank: the pop-up stays open with its message and no request leaves.
    type("bookmarkPopupName", "   ");
    click("bookmarkPopupOk");
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(item("bookmarkPopupMessage")->property("text").toString(), "nameCannotBlank");
    EXPECT_TRUE(link->requests<DeviceAddBookmarkRequest>().empty());

    // Of the 70 characters typed, 64 reach the model.
    type("bookmarkPopupName", QString(70, QLatin1Char('n')));
    EXPECT_EQ(model.name().size(), 64);
    type("bookmarkPopupName", "Door opened");
    shot("bookmark_popup");
    click("bookmarkPopupOk");
    EXPECT_FALSE(root->isVisible());
    // Fatal, because the next line indexes the first request.
    ASSERT_EQ(link->requests<DeviceAddBookmarkRequest>().size(), 1u);
    EXPECT_EQ(link->requests<DeviceAddBookmarkRequest>()[0]->bookmark.name, "Door opened");

    // An existing bookmark is renamed.
    model.setId("b7");
    // The id was set just before, so confirming now sends an update in place of a second add.
    QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, true));
    EXPECT_EQ(seek.count(), 1);
    type("bookmarkPopupName", "Renamed");
    click("bookmarkPopupOk");
    ASSERT_EQ(link->requests<DeviceUpdateBookmarkRequest>().size(), 1u);
    EXPECT_EQ(link->requests<DeviceUpdateBookmarkRequest>()[0]->name, "Renamed");
}

TEST_F(TimelineQmlItemsTest, ExportPasswordLocksAfterFiveFailuresAndRemembersTheLogin)
{
    // A plain QML object offers the login properties that the pop-up uses, so no real login model
    // is needed.
    QQmlComponent loginComponent(view.engine());
    loginComponent.setData("import QtQuick 2.15\n"
                           "QtObject { property string loginId: 'admin'; property string userGuid: 'u';"
                           " property string password: 'Secret123'; property bool hashPassword: false;"
                           " property bool exportAuthenticated: false; property bool logout: false }",
                           QUrl());
    std::unique_ptr<QObject> login(loginComponent.create());
    ASSERT_TRUE(login) << loginComponent.errorString().toStdString();

    QQuickItem* root = load("ExportAuthenticationPopup.qml");
    root->setProperty("loginViewModel", QVariant::fromValue(login.get()));
    QSignalSpy authenticated(root, SIGNAL(authenticated()));
    QMetaObject::invokeMethod(root, "open");
    // Each round retypes the password and confirms it; the fifth failure sets the lock.
    for (int i = 0; i < 5; ++i) {
        type("exportAuthenticationPassword", "wrong");
        click("exportAuthenticationOk");
    }
    // The fifth failure still reads as a wrong password although the lock is already on. It is the
    // sixth try, with the right password, that reports the lock and is refused.
    EXPECT_EQ(item("exportAuthenticationMessage")->property("text").toString(), "invalidPassword");
    EXPECT_TRUE(root->property("locked").toBool());
    type("exportAuthenticationPassword", "Secret123");
    click("exportAuthenticationOk");
    // Just the start of the message is compared; the rest is left open.
    EXPECT_TRUE(item("exportAuthenticationMessage")->property("text").toString().startsWith("loginLocked"));
    EXPECT_EQ(authenticated.count(), 0);
    shot("export_authentication_locked");

    // Logging out ends the lock; the right password with "do not ask again"
    // marks the login.
    login->setProperty("logout", true);
    // The change of the logout property lifts the lock by itself, before the pop-up is opened
    // again.
    EXPECT_FALSE(root->property("locked").toBool());
    QMetaObject::invokeMethod(root, "open");
    click("exportAuthenticationDoNotAskAgain");
    type("exportAuthenticationPassword", "Secret123");
    // Return in the password field confirms like the OK button.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(login->property("exportAuthenticated").toBool());
}

TEST_F(TimelineQmlItemsTest, ExportDialogChecksItsFieldsAndFreeSpaceBeforeExporting)
{
    link->devices["d1"].channels["1"].name = "Gate";
    link->devices["d1"].channels["2"].name = "Lobby";
    QTemporaryDir folder;
    QQmlComponent checkerComponent(view.engine());
    // Stands in for the password rule: at least 8 characters with a letter and a digit among them.
    checkerComponent.setData("import QtQuick 2.15\n"
                             "QtObject { function exportPasswordTest(p) {"
                             " return p.length >= 8 && /[A-Za-z]/.test(p) && /[0-9]/.test(p) } }",
                             QUrl());
    std::unique_ptr<QObject> checker(checkerComponent.create());
    ASSERT_TRUE(checker);

    QQuickItem* root = load("ExportVideoPopupView.qml");
    // The model is not a visual item, so FindItem() can't reach it; findChild() follows the
    // QObject tree instead.
    auto* model = root->findChild<Corvane::Media::ExportVideoModel*>("exportVideoModel");
    ASSERT_TRUE(model);
    std::vector<Corvane::Media::ExportParam> jobs;
    // Jobs are copied into the list instead of being exported, so their fields can be checked
    // after the dialog has closed.
    model->setExportSink([&jobs](const Corvane::Media::ExportParam& param) { jobs.push_back(param); });
    // Captured by reference, so each later assignment changes what the dialog is told at its next
    // query.
    qint64 freeSpace = -1;
    model->setFreeSpaceQuery([&freeSpace](const QString&) { return freeSpace; });
    root->setProperty("passwordChecker", QVariant::fromValue(checker.get()));
    root->setProperty("localRecordingPath", folder.path());
    root->setProperty("localRecordingFormat", 1);
    // The colon is dropped from the proposed file name, which becomes "Gate1" below.
    root->setProperty("mediaName", "Gate:1");
    Corvane::Media::CorvaneMediaPlayer player;
    player.mediaParam()->setSourceType(Corvane::Media::CorvaneMediaParam::Camera);
    player.mediaParam()->setDeviceId("d1");
    player.mediaParam()->setChannelId("1");
    root->setProperty("mediaPlayer", QVariant::fromValue<QObject*>(&player));
    QSignalSpy started(root, SIGNAL(exportStarted()));

    // QML numbers are doubles. Milliseconds since the epoch lie far below 2^53, so they pass
    // through exactly.
    const double from = 1715331600000.0;
    // Asks for 30 hours; the dialog keeps the start and cuts the range to 24 hours, 86400000 ms.
    QMetaObject::invokeMethod(root, "openFor", Q_ARG(QVariant, from), Q_ARG(QVariant, from + 30 * 3600000.0),
                              Q_ARG(QVariant, QVariantList()),
                              Q_ARG(QVariant, QVariantList{QVariant::fromValue<QObject*>(&player)}));
    EXPECT_EQ(model->toDateTime().toMSecsSinceEpoch() - model->fromDateTime().toMSecsSinceEpoch(), 86400000);
    EXPECT_EQ(item("exportName")->property("text").toString(), "Gate1");
    shot("export_dialog_single");

    // Editing one end keeps the range ordered and within 24 hours.
    auto edit = [&](const char* field, const QString& text) {
        type(field, text);
        QTest::keyClick(&view, Qt::Key_Return);
    };
    // Built in local time, as the editors read and show local time.
    auto local = [](int day, int hour) { return QDateTime(QDate(2024, 5, day), QTime(hour, 0)).toMSecsSinceEpoch(); };
    // The new end lies before the start, so the start is pulled to one second before it, 07:59:59.
    edit("exportTo", "2024-05-10 08:00:00");
    EXPECT_EQ(model->toDateTime().toMSecsSinceEpoch(), local(10, 8));
    EXPECT_EQ(model->fromDateTime().toMSecsSinceEpoch(), local(10, 8) - 1000);
    EXPECT_EQ(item("exportFrom")->property("text").toString(), "2024-05-10 07:59:59");
    // 8 May 08:00 to 10 May 08:00 would be 48 hours. The edited start stands and the end moves to
    // 9 May 08:00.
    edit("exportFrom", "2024-05-08 08:00:00");
    EXPECT_EQ(model->toDateTime().toMSecsSinceEpoch(), local(9, 8));
    // Text that can't be read as a time leaves the model's value as it was.
    edit("exportTo", "not a time");
    EXPECT_EQ(model->toDateTime().toMSecsSinceEpoch(), local(9, 8));

    auto message = [&] { return item("exportMessage")->property("text").toString(); };
    type("exportName", "");
    click("exportOk");
    EXPECT_EQ(message(), "Please enter the file name.");
    type("exportName", "clip");
    // KVX (the local setting's format) offers the signature; ticked, the
    // job signs its file.
    EXPECT_TRUE(item("exportFormatKvx")->property("checked").toBool());
    EXPECT_FALSE(item("exportDigitalSignature")->property("checked").toBool());
    click("exportDigitalSignature");
    EXPECT_TRUE(item("exportDigitalSignature")->property("checked").toBool());
    click("exportUsePassword");
    struct PasswordCase
    {
        const char* password;
        const char* confirm;
        const char* text;
    };
    // The first pair differs in its last character. The second pair matches but has no digit, so
    // the checker refuses it.
    for (const PasswordCase& c : {PasswordCase{"abcd1234", "abcd1235", "Passwords didn't matched."},
                                  PasswordCase{"abcdefgh", "abcdefgh",
                                               "The password must be at least 8 characters long and consist of a "
                                               "combination of alphanumeric characters."}}) {
        type("exportPassword", c.password);
        type("exportPasswordConfirm", c.confirm);
        click("exportOk");
        EXPECT_EQ(message(), c.text);
    }
    type("exportPassword", "abcd1234");
    type("exportPasswordConfirm", "abcd1234");
    struct SpaceCase
    {
        qint64 free;
        const char* text;
        bool asks;
    };
    // A negative answer is reported as a disk error and 49 as too little space. Both stop the
    // export before a job is made.
    for (const SpaceCase& c :
         {SpaceCase{-1, "Record disk error.", false},
          SpaceCase{49, "The recording cannot proceed due to a lack of free space. Please free up space.", false}}) {
        freeSpace = c.free;
        click("exportOk");
        EXPECT_EQ(message(), c.text);
        EXPECT_TRUE(jobs.empty());
    }
    // With 2047 the dialog neither refuses nor starts: it asks, and the job appears once the user
    // continues.
    freeSpace = 2047;
    click("exportOk");
    ASSERT_TRUE(item("exportSpaceQuestion")->isVisible());
    click("exportSpaceContinue");
    ASSERT_EQ(jobs.size(), 1u);
    // The extension comes from the chosen format and is added to the typed "clip".
    EXPECT_EQ(jobs[0].fileName, "clip.kvx");
    EXPECT_EQ(jobs[0].fileDir, folder.path());
    EXPECT_TRUE(jobs[0].usePassword);
    EXPECT_EQ(jobs[0].password, "abcd1234");
    EXPECT_TRUE(jobs[0].useDigitalSignature);
    // The range typed into the editors.
    EXPECT_EQ(jobs[0].startTime, local(8, 8));
    EXPECT_EQ(jobs[0].endTime, local(9, 8));
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(root->isVisible());

    // A bookmark's channel: multi mode only; the device answers after the
    // dialog has closed and emptied its list.
    freeSpace = 3584;
    // Channel 2 is listed first, yet the jobs checked below begin with channel 1, "Gate".
    const QVariantList bookmarkChannels{"d1_2_0", "d1_1_0"};
    QMetaObject::invokeMethod(root, "openFor", Q_ARG(QVariant, from), Q_ARG(QVariant, from + 60000.0),
                              Q_ARG(QVariant, bookmarkChannels), Q_ARG(QVariant, QVariantList()));
    EXPECT_EQ(item("exportName")->property("text").toString(), "MultiChannelExport");
    EXPECT_TRUE(item("exportChannel_1"));
    shot("export_dialog_multi");
    click("exportOk");
    // Counted before the device has answered: the start is announced on OK, while the jobs wait
    // for the reply.
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(model->getMultiChannelCount(), 0);
    // The reply names two overlapped recordings, so each of the two channels gives two jobs. With
    // the one from the first export that makes 5.
    ASSERT_TRUE(link->answer<Corvane::Device::DeviceGetOverlappedIdRequest>([] {
        auto reply = std::make_shared<Corvane::Device::DeviceGetOverlappedIdResponse>();
        reply->overlappedIdInfo.overlappedIdList = {3, 5};
        return reply;
    }()));
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[1].fileName, "Gate.kvx"); // the local setting chose KVX
    EXPECT_EQ(jobs[1].trackId, 3);
    // The second recording of the same channel, counted from 0.
    EXPECT_EQ(jobs[2].overlappedIndex, 1);
    EXPECT_EQ(jobs[3].fileName, "Lobby.kvx");
    EXPECT_FALSE(jobs[3].usePassword); // reset at every opening
    EXPECT_EQ(jobs[3].startTime, qint64(from));
    EXPECT_EQ(jobs[3].endTime, qint64(from) + 60000);
    // The jobs go into a folder of their own whose name starts with this prefix.
    EXPECT_TRUE(QFileInfo(jobs[1].fileDir).fileName().startsWith("MultiChannelExport_"));

    // MKV chosen over the local setting's KVX: a .mkv, with no signature
    // offered.
    QMetaObject::invokeMethod(root, "openFor", Q_ARG(QVariant, from), Q_ARG(QVariant, from + 60000.0),
                              Q_ARG(QVariant, QVariantList()),
                              Q_ARG(QVariant, QVariantList{QVariant::fromValue<QObject*>(&player)}));
    click("exportFormatMkv");
    // The tick from the first export does not carry over.
    EXPECT_FALSE(item("exportDigitalSignature")->property("checked").toBool());
    type("exportName", "gate");
    click("exportOk");
    ASSERT_EQ(jobs.size(), 6u);
    EXPECT_EQ(jobs[5].fileName, "gate.mkv");
    // The new opening replaced the range that was typed in earlier.
    EXPECT_EQ(jobs[5].startTime, qint64(from));
}

// The filter is a list of type numbers in the order of the rows, not in the order of clicking, and
// the "all" box follows the single ones.
TEST_F(TimelineQmlItemsTest, SmartSearchFilterWritesTheCheckedTypesInOrder)
{
    Corvane::Media::GraphAreaModel graph;
    graph.setIsSmartSearchMode(true);
    QQuickItem* root = load("SmartSearchFilterView.qml");
    root->setProperty("smartSearchGraph", QVariant::fromValue<QObject*>(&graph));
    QSignalSpy changed(root, SIGNAL(filterChanged()));
    QSignalSpy autoskip(root, SIGNAL(autoskipModeChanged(bool)));
    // Pass 3, Motion 0, Enter 1, Exit 2.
    click("smartSearchFilter_1");
    // Everything starts ticked, so this click removes the second row's type, 0.
    EXPECT_EQ(graph.smartSearchTypeFilter(), (QVariantList{3, 1, 2}));
    EXPECT_FALSE(item("smartSearchFilterAll")->property("checked").toBool());
    click("smartSearchFilter_1");
    // Ticked again, 0 returns to its second place and is not appended.
    EXPECT_EQ(graph.smartSearchTypeFilter(), (QVariantList{3, 0, 1, 2}));
    EXPECT_TRUE(item("smartSearchFilterAll")->property("checked").toBool());
    click("smartSearchFilterAll");
    EXPECT_TRUE(graph.smartSearchTypeFilter().isEmpty());
    // One signal for each of the three clicks, even though the last one cleared four types at
    // once.
    EXPECT_EQ(changed.count(), 3);
    shot("smart_search_filter");
    click("smartSearchPlayFiltered");
    ASSERT_EQ(autoskip.count(), 1);
    EXPECT_TRUE(autoskip.last().at(0).toBool());
}

// On a bar 480 px wide a day gives 20 px per hour, which is the scale behind the numbers below.
TEST_F(TimelineQmlItemsTest, ScrollThumbShowsTheWindowAndDragsIt)
{
    QQuickItem* root = load("ScrollAreaView.qml");
    root->setWidth(480);
    // Without animation the thumb is at its final place when it is read straight after a change.
    root->setProperty("animate", false);
    const double day = 86400000.0;
    const double start = 1715292000000.0;
    root->setProperty("timelineStartTime", start);
    root->setProperty("timelineEndTime", start + day);
    struct Case
    {
        double visibleStart;
        double range;
        double thumbX;
        double thumbWidth;
    };
    // An hour of a day: a 24th of the width; never narrower than 20 px; a
    // window at the end is pulled back inside.
    for (const Case& c : {Case{0, day / 24, 0, 20}, Case{day / 2, day / 12, 240, 40},
                          Case{day - 60000, 60000, 460, 20}, Case{0, 2 * day, 0, 480}}) {
        root->setProperty("visibleStartTime", start + c.visibleStart);
        root->setProperty("visibleTimeRange", c.range);
        EXPECT_DOUBLE_EQ(item("scrollAreaThumb")->x(), c.thumbX) << c.visibleStart;
        EXPECT_DOUBLE_EQ(item("scrollAreaThumb")->width(), c.thumbWidth) << c.range;
    }
    root->setProperty("visibleStartTime", start);
    // Two hours make the thumb 40 px wide at the left edge, so the press at x = 20 lands on it.
    root->setProperty("visibleTimeRange", day / 12);
    QSignalSpy scrolled(root, SIGNAL(scrolled(double)));
    QSignalSpy finished(root, SIGNAL(scrollFinished()));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 6));
    // Moves in small steps, so the drag threshold is passed and the drag is seen as a gesture.
    for (int x = 22; x <= 140; x += 6)
        QTest::mouseMove(&view, QPoint(x, 6));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(140, 6));
    ASSERT_GT(scrolled.count(), 0);
    // 120 of 480 px is a quarter of a day, so the window should start six hours in. The allowed
    // error is 2 px, or six minutes.
    EXPECT_NEAR(scrolled.last().at(0).toDouble(), start + 120.0 / 480 * day, day / 480 * 2);
    EXPECT_EQ(finished.count(), 1);
    // The thumb follows the window again after the drag.
    root->setProperty("visibleStartTime", start + day / 2);
    EXPECT_DOUBLE_EQ(item("scrollAreaThumb")->x(), 240);
}

TEST_F(TimelineQmlItemsTest, ScrollButtonsMoveTheWindowAWholeWidth)
{
    Corvane::Media::MediaControlModel control;
    const qint64 start = QDateTime(QDate(2024, 5, 10), QTime(0, 0)).toMSecsSinceEpoch();
    control.applyLocalResourceTimeline(true, {{start + 3600000, start + 7200000}}, false, 0);
    QQmlComponent component(view.engine());
    // The URL places this inline component in the module's folder, so TimelineScrollButton
    // resolves as it does for the files there.
    component.setData("import QtQuick 2.15\n"
                      "Row { width: 40; height: 12; property var control; property real play: 0\n"
                      "  TimelineScrollButton { objectName: 'left'; isLeft: true;"
                      " mediaControlModel: parent.control; playPosition: parent.play }\n"
                      "  TimelineScrollButton { objectName: 'right'; isLeft: false;"
                      " mediaControlModel: parent.control; playPosition: parent.play } }",
                      QUrl("qrc:/MediaController/ScrollButtonsTest.qml"));
    std::unique_ptr<QObject> row(component.create());
    ASSERT_TRUE(row) << component.errorString().toStdString();
    auto* left = row->findChild<QQuickItem*>("left");
    auto* right = row->findChild<QQuickItem*>("right");
    ASSERT_TRUE(left && right);
    // Set after creation; the buttons receive it through their bindings to the parent.
    row->setProperty("control", QVariant::fromValue<QObject*>(&control));
    // A one-hour window in the middle of a one-day timeline.
    control.setTimelineStartTime(qulonglong(start));
    control.setTimelineEndTime(qulonglong(start + 86400000));
    // The arguments of setVisibleTimeRange() are changes, not absolute values: the second alters
    // the length and the first shifts the start. The current values therefore have to be read
    // before each call.
    const qint64 range = qint64(control.visibleTimeRange());
    control.setVisibleTimeRange(0, 3600000 - range);
    control.setVisibleTimeRange(qint64(start + 7200000) - qint64(control.visibleStartTime()), 0);
    const qulonglong before = control.visibleStartTime();
    // The steps below count on a window of exactly one hour.
    ASSERT_EQ(control.visibleTimeRange(), 3600000u);
    EXPECT_TRUE(left->isEnabled());
    // One second before the window: the left button lights up to show on which side the play
    // position lies.
    row->setProperty("play", double(before) - 1000);
    EXPECT_TRUE(left->property("highlighted").toBool());
    EXPECT_FALSE(right->property("highlighted").toBool());
    // Invoked by name, since the row is not part of the shown view and can't be clicked.
    QMetaObject::invokeMethod(left, "scroll");
    EXPECT_EQ(control.visibleStartTime(), before - 3600000);
    // The window now begins an hour earlier and contains the play position, so the highlight ends.
    EXPECT_FALSE(left->property("highlighted").toBool());
}

TEST_F(TimelineQmlItemsTest, SelectedRangeIsClippedToTheGraph)
{
    QQuickItem* root = load("RangeAreaView.qml");
    root->setWidth(600);
    root->setHeight(30);
    const double minute = 60000;
    const double window = 1715331600000.0;
    root->setProperty("visibleStartTime", window);
    root->setProperty("visibleTimeRange", 600 * minute); // one pixel per minute
    // Positions are in minutes, which equal pixels here: the graph is 600 px wide and shows 600
    // minutes.
    struct Case
    {
        double start; // minutes from the window's start; no value: not set
        double end;
        double rectX;
        double rectWidth;
        bool left;
        bool right;
    };
    // A range from -50 to 200 is cut to 0..200 and loses its left handle; 500 to 700 ends at the
    // right edge and loses the right one. With no end, a 2 px mark is left at the start. At -0.5
    // the start is half a pixel outside, and its handle still shows.
    for (const Case& c : {Case{100, 200, 100, 100, true, true}, Case{-50, 200, 0, 200, false, true},
                          Case{500, 700, 500, 100, true, false}, Case{300, 0, 300, 2, true, false},
                          Case{-0.5, 10, 0, 10, true, true}}) {
        root->setProperty("selectionStartTime", window + c.start * minute);
        // An end of 0 minutes is passed on as time 0, which means not set.
        root->setProperty("selectionEndTime", c.end ? window + c.end * minute : 0.0);
        EXPECT_NEAR(item("rangeAreaRect")->x(), c.rectX, 0.01) << c.start;
        EXPECT_NEAR(item("rangeAreaRect")->width(), c.rectWidth, 0.01) << c.start;
        EXPECT_EQ(item("rangeLeftHandle")->isVisible(), c.left) << c.start;
        EXPECT_EQ(item("rangeRightHandle")->isVisible(), c.right) << c.start;
    }
    // Without a start nothing is drawn, even though the end is still set from the last case.
    root->setProperty("selectionStartTime", 0.0);
    EXPECT_FALSE(item("rangeAreaRect")->isVisible());
}

TEST_F(TimelineQmlItemsTest, SeekBarStaysInsideTheGraphAndSeeksAfterADrag)
{
    QQuickItem* root = load("SeekBarView.qml");
    root->setWidth(600);
    root->setHeight(40);
    const double minute = 60000;
    const double window = 1715331600000.0;
    root->setProperty("visibleStartTime", window);
    root->setProperty("visibleTimeRange", 600 * minute);
    // Set before the cases, which expect the marker to appear for positions inside the window.
    root->setProperty("hasPlayer", true);
    QQuickItem* marker = item("seekBarMarker");
    struct Case
    {
        double minutes; // play position from the window's start
        bool live;
        bool shown;
        double centre;
    };
    // At the edges the centre is held one pixel inside, at 1 and 599. One minute outside the
    // window the marker is hidden, and so it is in live mode.
    for (const Case& c : {Case{0, false, true, 1}, Case{600, false, true, 599}, Case{300, false, true, 300},
                          Case{-1, false, false, 0}, Case{601, false, false, 0}, Case{300, true, false, 0}}) {
        root->setProperty("playPosition", window + c.minutes * minute);
        root->setProperty("isLive", c.live);
        EXPECT_EQ(marker->isVisible(), c.shown) << c.minutes;
        if (c.shown) {
            EXPECT_NEAR(marker->x() + marker->width() / 2, c.centre, 0.01) << c.minutes;
        }
    }
    root->setProperty("playPosition", 0.0);
    EXPECT_FALSE(marker->isVisible());

    // The last case left live mode on, which hides the marker; it has to be visible to be dragged.
    root->setProperty("isLive", false);
    root->setProperty("playPosition", window + 300 * minute);
    QSignalSpy seek(root, SIGNAL(seekRequested(double)));
    QTest::qWait(20);
    // Minute 300 lies at x = 300, so the press hits the marker.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 2));
    for (int x = 302; x <= 400; x += 7)
        QTest::mouseMove(&view, QPoint(x, 2));
    QTest::mouseMove(&view, QPoint(400, 2));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 2));
    // One request for the whole drag, not one per move.
    ASSERT_EQ(seek.count(), 1);
    // Pixel 400 stands for minute 400; one pixel of error is allowed.
    EXPECT_NEAR(seek.last().at(0).toDouble(), window + 400 * minute, minute);
    // Dragging only asks for the seek. The current time stays at the play position, minute 300,
    // until the owner sets a new one.
    EXPECT_DOUBLE_EQ(root->property("currentTime").toDouble(), window + 300 * minute);
}

} // namespace
