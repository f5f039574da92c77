// The Maintenance page as the set-up window loads it: a recorder with four
// channels and a camera over the object cache, the update server's stand-in
// listing newer firmware for the camera and the recorder's cameras, the
// tabs, and a screenshot under Xvfb.

#include <CorvaneStyleRegistration.h>
#include <DeviceMaintenanceRegistration.h>
#include <SetupDeviceRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeRegistration.h>

#include <QuickScreens.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QPointF>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <TestHookFileDialog.h>
#include <TestSupport.h>
#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

namespace MaintenanceScreen {
namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

using namespace Corvane::Core;

// Feeds both tests below. They rely on its details: the ids "nvr" and "cam", the camera's model
// name and host, and the firmware versions, which are chosen to fit the list that the update
// server gives out.
std::shared_ptr<FullInfoEvent> RecorderAndCamera()
{
    auto event = std::make_shared<FullInfoEvent>();
    Device recorder;
    recorder.deviceID = "nvr";
    recorder.name = "Hall";
    recorder.modelName = "NVR-B";
    recorder.deviceType = 2;
    recorder.firmwareVersion = "3.00.00_20230101";
    recorder.connectionInfo.host = "10.1.1.2";
    DeviceStatus status;
    status.deviceID = "nvr";
    status.status = 4;
    for (int i = 1; i <= 4; ++i) {
        const std::string id = std::to_string(i);
        DeviceChannel channel;
        channel.deviceID = "nvr";
        channel.channelID = id;
        channel.name = "Cam" + id;
        channel.channelModelName = "CAM-C";
        channel.channelIPAddress = "192.168.1." + id;
        // Against a listed 1.00.01_20200101 for CAM-C, channels 1 and 2 are behind, while 3 and 4
        // already have that version.
        channel.channelFirmwareVersion = i <= 2 ? "1.00.00_20200101" : "1.00.01_20200101";
        recorder.channels[id] = channel;
        ChannelStatus channelStatus;
        channelStatus.deviceID = "nvr";
        channelStatus.channelID = id;
        channelStatus.status = 4;
        // Keyed by the same id as the recorder's channel map, so that each channel has its status.
        status.channelStatuses[id] = channelStatus;
    }
    event->devices["nvr"] = recorder;
    event->devicesStatus["nvr"] = status;
    Device camera;
    camera.deviceID = "cam";
    camera.name = "Door";
    camera.modelName = "CAM-A";
    camera.deviceType = 1;
    camera.firmwareVersion = "2.10.01_20210310";
    camera.connectionInfo.host = "10.1.1.9";
    // The first test counts on this for its backup: it expects to be asked for a key after the
    // folder is chosen.
    camera.capability.configBackupKeyEncrypted = true;
    event->devices["cam"] = camera;
    DeviceStatus cameraStatus;
    cameraStatus.deviceID = "cam";
    cameraStatus.status = 4;
    event->devicesStatus["cam"] = cameraStatus;
    return event;
}

TEST(MaintenanceScreen, ListsDevicesAndChannelsAndPaintsOlderFirmware)
{
    // Screenshots need a platform that really draws, so the offscreen run makes all the other
    // checks and skips them. ScreenshotUnderXvfb starts this same test again for the pictures.
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    CorvaneTest::UpdateServerStandIn server;
    // The lines are matched by model: CAM-A is the camera's modelName and CAM-C the channels'
    // channelModelName. There is no line for NVR-B, so the recorder's own row has no newer
    // firmware to show.
    server.put("FW/Update_FW_Info.txt", "CAM-A,,,CAMCODE,cam_fw_2.10.02.zip,2.10.01_20220101,\n"
                                        "CAM-C,,,CAMC,camc_fw_1.00.01.zip,1.00.01_20200101,\n");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    {
        // The block matters: QSettings writes its values to the file at the latest when it is
        // destroyed, so they are on disk before loadSetting() reads them. Both values are needed,
        // the address of the local server and the certificate file by which its connection is
        // accepted.
        QSettings ini(bridge->Settings()->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(server.baseUrl()) + "FW/");
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    }
    bridge->Settings()->loadSetting();
    // The cache is filled before the page exists, so the devices are there when it first reads
    // them.
    bridge->DB()->UpdateByEvent(RecorderAndCamera());
    // The set-up window's QML uses these modules, so the registrations have to come before
    // engine.load().
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();
    Corvane::Viewer::RegisterDeviceMaintenanceTypes();

    // Declared after the server, so it is destroyed first, and the page is gone before the server
    // it asks.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    // The width checks below depend on this size: 12 columns have to fit, with at least 200 for
    // each of the two name columns.
    window->resize(1500, 800);
    // Position 1 is the Maintenance page, the second one in the menu after the device list.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 1));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("deviceMaintenanceView")); }, 15000));
    QQuickItem* page = FindQuickItem(window->contentItem(), QStringLiteral("deviceMaintenanceView"));
    auto* model = page->property("configModel").value<QAbstractItemModel*>();
    ASSERT_NE(model, nullptr);
    // The camera and the recorder with its four channels, and the newer
    // firmware painted where the server lists it.
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 6; }, 15000));
    // The rows come from the cache, the file name from the server's answer, so it is waited for on
    // its own. Row 0 is the camera, column 9 the firmware file, shown without the ".zip" of the
    // server's list.
    ASSERT_TRUE(WaitForGui(
        [&] { return model->data(model->index(0, 9)).toString() == QStringLiteral("cam_fw_2.10.02"); }, 15000));
    // Role 259 is true for a row that is painted as outdated. Of the six rows that leaves out the
    // recorder, which is not listed, and channels 3 and 4, which are up to date.
    int painted = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        painted += model->data(model->index(r, 0), 259).toBool() ? 1 : 0;
    EXPECT_EQ(painted, 3); // the camera and the two older channels
    // The columns fit the page: the last one ends within the table, and the
    // device and channel names get the room.
    QQuickItem* table = FindQuickItem(window->contentItem(), QStringLiteral("firmwareTable"));
    ASSERT_NE(table, nullptr);
    // The table works out its widths once it has been laid out, so the test waits until there is
    // one for each of the 12 columns.
    ASSERT_TRUE(WaitForGui([&] { return table->property("fittedWidths").toList().size() == 12; }, 5000));
    const QVariantList widths = table->property("fittedWidths").toList();
    double total = 0;
    for (const QVariant& width : widths)
        total += width.toDouble();
    // One pixel of room for rounding in the sum of the widths.
    EXPECT_LE(total, table->width() + 1);
    EXPECT_GE(widths[3].toDouble(), 200); // Device
    EXPECT_GE(widths[6].toDouble(), 200); // Channel
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("maintenance_firmware")));
    }

    // The backup tab re-fills the table in its own layout.
    QQuickItem* backupTab = FindQuickItem(window->contentItem(), QStringLiteral("maintenanceTab_2"));
    ASSERT_NE(backupTab, nullptr);
    QMetaObject::invokeMethod(page, "showTab", Q_ARG(QVariant, 2));
    // The tabs share one model, so its column count tells when the new layout is in. The rows fall
    // from six to two, because a backup is made per device and channels have no row.
    ASSERT_TRUE(WaitForGui([&] { return model->columnCount() == 7; }, 15000));
    EXPECT_EQ(model->rowCount(), 2);
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("maintenance_backup")));
    }

    // The camera encrypts its backup: after the folder, the key is asked in
    // a dialog whose two fields say what they take. (The folder dialog is
    // the platform's: the folder is handed over as it would hand it.)
    int cameraRow = -1;
    // The camera is looked up by the id in column 0 instead of counting on its row here. Without a
    // match cameraRow stays -1 and the next check stops the test.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, 0)).toString() == QStringLiteral("cam"))
            cameraRow = r;
    ASSERT_GE(cameraRow, 0);
    QQuickItem* backupPage = FindQuickItem(window->contentItem(), QStringLiteral("configBackupPage"));
    ASSERT_NE(backupPage, nullptr);
    QQuickItem* check = nullptr;
    // Searched under the backup page, since other tabs have boxes of the same name. The lambda
    // leaves the last item it found in check, which the click below uses.
    ASSERT_TRUE(WaitForGui(
        [&] {
            check = FindQuickItem(backupPage, QStringLiteral("rowCheck_%1").arg(cameraRow));
            return check && check->isVisible();
        },
        5000));
    // The click position is worked out from the item's geometry, so any pending layout has to be
    // finished first.
    ASSERT_TRUE(CorvaneTest::WaitForPolished(window));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint());
    // Column 1 holds the tick of a row, so this shows that the click has reached the model and not
    // just the box.
    ASSERT_TRUE(WaitForGui([&] { return model->data(model->index(cameraRow, 1)).toBool(); }, 5000));
    QMetaObject::invokeMethod(backupPage, "folderChosen", Q_ARG(QVariant, QDir::tempPath()));
    QQuickItem* caption = nullptr;
    // Visibility is part of the wait, because the dialog's items may exist before it opens.
    ASSERT_TRUE(WaitForGui(
        [&] {
            caption = FindQuickItem(window->contentItem(), QStringLiteral("configPasswordConfirmCaption"));
            return caption && caption->isVisible();
        },
        5000));
    EXPECT_EQ(caption->property("text").toString(), QStringLiteral("Confirm password"));
    QQuickItem* first = FindQuickItem(window->contentItem(), QStringLiteral("configPasswordCaption"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("Password"));
    EXPECT_TRUE(first->isVisible());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("maintenance_backup_key")));
    }
    QTest::keyClick(window, Qt::Key_Escape);

    // The change-password entry, from another page: the page on its
    // password tab.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    // The page has to be seen hidden first; otherwise the wait after the next jump could pass on
    // the state from before it.
    ASSERT_TRUE(WaitForGui([&] { return !page->isVisible(); }, 5000));
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 23));
    // Entry 23 leads to the same page object, which was hidden and not destroyed, and also turns
    // it to tab 3.
    ASSERT_TRUE(WaitForGui([&] { return page->isVisible() && page->property("currentTab").toInt() == 3; }, 5000))
        << page->property("currentTab").toInt();
    QQuickItem* passwordTab = FindQuickItem(window->contentItem(), QStringLiteral("changePasswordPage"));
    ASSERT_NE(passwordTab, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return passwordTab->isVisible(); }, 5000));
    window->close();
}

// The visible item named `name` under `root` (hidden tabs hold cells of
// the same names).
QQuickItem* FindShown(QQuickItem* root, const QString& name)
{
    // An invisible item ends the search for its whole branch. isVisible() takes the parents into
    // account, so nothing below a hidden tab could match anyway.
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = FindShown(child, name))
            return found;
    return nullptr;
}

// Gives false when no visible item has the name, so a caller's check fails on the missing item
// instead of clicking somewhere else.
bool Click(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = FindShown(window->contentItem(), name);
    if (!item)
        return false;
    // The item may still be waiting for its layout, so its position is read after this and not
    // before.
    CorvaneTest::WaitForPolished(window);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

// What row 0 of the shown tab looks like: its tick box and its path button.
struct RowLook
{
    bool ticked = false;
    QString button; // "…" chooses a file, "×" removes it; empty: no button
    bool operator==(const RowLook& other) const { return ticked == other.ticked && button == other.button; }
};

// gtest uses this to print a look in a failed comparison, for example "ticked [×]", where it would
// otherwise print raw bytes.
std::ostream& operator<<(std::ostream& out, const RowLook& look)
{
    return out << (look.ticked ? "ticked" : "unticked") << " [" << look.button.toStdString() << "]";
}

// Reads what the screen shows, while modelRow() in the test below reads the model; the two are
// checked side by side to see that the delegates follow their row. A box or button that is not
// shown leaves its default, unticked or an empty text.
RowLook LookOfRow(QQuickWindow* window, int row)
{
    RowLook look;
    if (QQuickItem* box = FindShown(window->contentItem(), QStringLiteral("rowCheck_%1").arg(row)))
        look.ticked = box->property("checked").toBool();
    if (QQuickItem* button = FindShown(window->contentItem(), QStringLiteral("pathButton_%1").arg(row)))
        look.button = button->property("text").toString();
    return look;
}

// Each tab's tick boxes and path buttons show their row, whatever changed
// it: a file chosen in the dialog, the remove button, a click on the box.
TEST(MaintenanceScreen, TickBoxesAndPathButtonsShowTheirRowOnEveryTab)
{
    CorvaneTest::UpdateServerStandIn server;
    server.put("FW/Update_FW_Info.txt", "CAM-A,,,CAMCODE,cam_fw_2.10.02.zip,2.10.01_20220101,\n");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    {
        // Closed before loadSetting() for the same reason as in the first test: the values must be
        // in the file by then.
        QSettings ini(bridge->Settings()->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(server.baseUrl()) + "FW/");
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    }
    bridge->Settings()->loadSetting();
    bridge->DB()->UpdateByEvent(RecorderAndCamera());
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();
    Corvane::Viewer::RegisterDeviceMaintenanceTypes();
    CorvaneTest::TempDir files;
    // The first file is chosen on the firmware tab, the second on the restore tab.
    CorvaneTest::WriteFile(files.file("camera.img"), "firmware");
    CorvaneTest::WriteFile(files.file("camera.bin"), "configuration");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    window->resize(1500, 800);
    window->show();
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 1)); // the page, as the menu opens it
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("deviceMaintenanceView")); }, 15000));
    QQuickItem* page = FindQuickItem(window->contentItem(), QStringLiteral("deviceMaintenanceView"));
    auto* model = page->property("configModel").value<QAbstractItemModel*>();
    ASSERT_NE(model, nullptr);
    // Fills in the tick alone. The model has no button text, so the result is used for its ticked
    // member and not compared as a whole.
    auto modelRow = [&](int row) {
        return RowLook{model->data(model->index(row, 1)).toBool(), QString()};
    };
    // Goes the user's way: a click on the row's button, then the dialog, which the test hook
    // answers with the file. The hook can answer only once the dialog is open, hence the wait.
    auto chooseFor = [&](int row, const std::string& file) {
        EXPECT_TRUE(Click(window, QStringLiteral("pathButton_%1").arg(row)));
        EXPECT_TRUE(WaitForGui([] { return Corvane::TestHook::TestHookFileDialog::isOpen(); }, 10000))
            << "no file dialog opened";
        QString error;
        EXPECT_TRUE(Corvane::TestHook::TestHookFileDialog::choose(QString::fromStdString(file), &error))
            << error.toStdString();
    };

    // Firmware tab: the camera's row takes the server's file until one is
    // chosen; removing the chosen file goes back to the server's.
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 6; }, 15000));
    ASSERT_TRUE(WaitForGui(
        [&] { return model->data(model->index(0, 9)).toString() == QStringLiteral("cam_fw_2.10.02"); }, 15000));
    // The model is ready before its delegates are, so the button itself is waited for before the
    // look of the row is compared.
    ASSERT_TRUE(WaitForGui([&] { return FindShown(window->contentItem(), QStringLiteral("pathButton_0")); }));
    EXPECT_EQ(LookOfRow(window, 0), (RowLook{false, QStringLiteral("…")}));
    chooseFor(0, files.file("camera.img"));
    // A chosen file stands in column 9 with its full path, where the server's offer was a bare
    // name.
    ASSERT_TRUE(WaitForGui([&] { return model->data(model->index(0, 9)).toString() == QString::fromStdString(files.file("camera.img")); }))
        << model->data(model->index(0, 9)).toString().toStdString();
    EXPECT_TRUE(modelRow(0).ticked);
    // The model is checked first and directly; the delegates may take a moment longer, so the
    // screen is waited for.
    EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0) == RowLook{true, QStringLiteral("×")}; }))
        << LookOfRow(window, 0);
    // The same button now shows "×", so this click removes the file. The row falls back to the
    // server's name and loses its tick.
    ASSERT_TRUE(Click(window, QStringLiteral("pathButton_0")));
    EXPECT_EQ(model->data(model->index(0, 9)).toString(), QStringLiteral("cam_fw_2.10.02"));
    EXPECT_FALSE(modelRow(0).ticked);
    EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0) == RowLook{false, QStringLiteral("…")}; }))
        << LookOfRow(window, 0);
    // The model has set the box on and off by now. The clicks come after that to show that box and
    // row still follow each other in both directions.
    for (const bool ticked : {true, false}) {
        ASSERT_TRUE(Click(window, QStringLiteral("rowCheck_0")));
        EXPECT_EQ(modelRow(0).ticked, ticked);
        EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0).ticked == ticked; })) << LookOfRow(window, 0);
    }

    // Restore tab: a chosen file ticks its row; "×" clears both.
    ASSERT_TRUE(Click(window, QStringLiteral("maintenanceTab_1")));
    // Two rows tell that the shared model has been filled for this tab, since the firmware tab has
    // six. The button has to be visible as well, as the delegates come later.
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 2 && FindShown(window->contentItem(), QStringLiteral("pathButton_0")); }));
    EXPECT_EQ(LookOfRow(window, 0), (RowLook{false, QStringLiteral("…")}));
    chooseFor(0, files.file("camera.bin"));
    ASSERT_TRUE(WaitForGui([&] { return model->data(model->index(0, 9)).toString() == QString::fromStdString(files.file("camera.bin")); }));
    EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0) == RowLook{true, QStringLiteral("×")}; }))
        << LookOfRow(window, 0);
    ASSERT_TRUE(Click(window, QStringLiteral("pathButton_0")));
    // Nothing is offered by the server on this tab, so a row without a file shows a dash instead
    // of falling back to a name.
    EXPECT_EQ(model->data(model->index(0, 9)).toString(), QStringLiteral("-"));
    EXPECT_FALSE(modelRow(0).ticked);
    EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0) == RowLook{false, QStringLiteral("…")}; }))
        << LookOfRow(window, 0);

    // Backup tab: the box follows the row; a folder holding an earlier
    // backup of the ticked camera brings the question, naming the file.
    ASSERT_TRUE(Click(window, QStringLiteral("maintenanceTab_2")));
    // The restore tab has two rows as well, so the row count could not show the change; the seven
    // columns do.
    ASSERT_TRUE(WaitForGui([&] { return model->columnCount() == 7 && FindShown(window->contentItem(), QStringLiteral("rowCheck_0")); }));
    // Row 0 must be the camera, because the name of the earlier backup below is made from its
    // data.
    ASSERT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("CAM-A"));
    // Three clicks, so the row ends up ticked, as the backup below needs it.
    for (const bool ticked : {true, false, true}) {
        ASSERT_TRUE(Click(window, QStringLiteral("rowCheck_0")));
        EXPECT_EQ(modelRow(0).ticked, ticked);
        EXPECT_TRUE(WaitForGui([&] { return LookOfRow(window, 0).ticked == ticked; })) << LookOfRow(window, 0);
    }
    // The name is the one this camera's backup gets: model name, underscore, host and ".bin", here
    // CAM-A and 10.1.1.9. It has to be in the folder before that folder is chosen.
    CorvaneTest::WriteFile(files.file("CAM-A_10.1.1.9.bin"), "earlier backup");
    ASSERT_TRUE(Click(window, QStringLiteral("backupButton")));
    ASSERT_TRUE(WaitForGui([] { return Corvane::TestHook::TestHookFileDialog::isOpen(); }, 10000));
    QString error;
    ASSERT_TRUE(Corvane::TestHook::TestHookFileDialog::choose(QString::fromStdString(files.path()), &error))
        << error.toStdString();
    QQuickItem* ask = nullptr;
    // FindShown skips hidden items, so a question that exists but is not open does not end the
    // wait.
    ASSERT_TRUE(WaitForGui([&] { return (ask = FindShown(window->contentItem(), QStringLiteral("askMessage"))); }))
        << "no question before the earlier backup is replaced";
    EXPECT_TRUE(ask->property("text").toString().contains(QStringLiteral("CAM-A_10.1.1.9.bin")))
        << ask->property("text").toString().toStdString();
    // While the question is open the earlier file must still have its old content.
    EXPECT_EQ(CorvaneTest::ReadFile(files.file("CAM-A_10.1.1.9.bin")), "earlier backup");
    // Chosen again (the dialog opens where it was): the same folder, the
    // same question.
    QObject* question = page->findChild<QObject*>(QStringLiteral("backupOverwriteAsk"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->property("opened").toBool());
    QMetaObject::invokeMethod(question, "reject");
    // The dialog must be fully gone before the second try; otherwise the last check could see the
    // first question still open.
    ASSERT_TRUE(WaitForGui([&] { return !question->property("visible").toBool(); }));
    ASSERT_TRUE(Click(window, QStringLiteral("backupButton")));
    ASSERT_TRUE(WaitForGui([] { return Corvane::TestHook::TestHookFileDialog::isOpen(); }, 10000));
    // The same path as before. Code that reacted to a change of folder would stay silent here, so
    // the question has to come from the choice itself.
    ASSERT_TRUE(Corvane::TestHook::TestHookFileDialog::choose(QString::fromStdString(files.path()), &error))
        << error.toStdString();
    EXPECT_TRUE(WaitForGui([&] { return question->property("opened").toBool(); })) << "no question the second time";
    window->close();
}

TEST(MaintenanceScreen, ScreenshotUnderXvfb)
{
    // Under Xvfb the platform is not offscreen, so the test started there skips this one and
    // cannot start another run.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the Xvfb run itself";
    // Names the first test by suite and test name, so renaming that test means changing this text
    // too.
    RunThisTestUnderXvfb("MaintenanceScreen.ListsDevicesAndChannelsAndPaintsOlderFirmware");
}

} // namespace
} // namespace MaintenanceScreen
