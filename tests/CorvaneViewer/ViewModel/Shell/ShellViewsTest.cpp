// The shell's QML views driven offscreen by object name against the real
// core: agreement, first run and login; screenshots of the first-run and
// login views go to the test's output folder.

#include "ShellCoreRig.h"

#include <EventListModel.h>
#include <InitialPasswordSettingViewModel.h>
#include <LoginViewModel.h>
#include <MainViewModel.h>
#include <MenuViewModel.h>
#include <NotificationViewModel.h>
#include <PasswordStrengthChecker.h>
#include <ShellRegistration.h>
#include <ShellTexts.h>

#include <Define/DefineQmlRegistration.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Events/CoreViewerEvents.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QQuickWindow>
#include <QSet>
#include <QSizeF>
#include <QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using CorvaneViewerDefine::ViewerRequest;
using CorvaneViewerDefine::ViewerRequestSharedPtr;
using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

const QString kPassword = QStringLiteral("Tq7!mercury");

class ShellViews : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CorvaneViewerDefine::RegisterDefineQmlTypes();
        RegisterShellQmlTypes();
    }

    void SetUp() override
    {
        login = std::make_unique<LoginViewModel>(rig.bridge.get());
        firstRun = std::make_unique<InitialPasswordSettingViewModel>(rig.bridge.get());
        main = std::make_unique<MainViewModel>(rig.bridge.get());
        notifications = std::make_unique<NotificationViewModel>(rig.bridge.get());
        view = std::make_unique<QQuickView>();
        QQmlContext* context = view->rootContext();
        context->setContextProperty(QStringLiteral("loginViewModel"), login.get());
        context->setContextProperty(QStringLiteral("initialPasswordSettingViewModel"), firstRun.get());
        context->setContextProperty(QStringLiteral("mainViewModel"), main.get());
        context->setContextProperty(QStringLiteral("notificationViewModel"), notifications.get());
        context->setContextProperty(QStringLiteral("passwordStrengthChecker"), &checker);
        context->setContextProperty(QStringLiteral("menuViewModel"), &menu);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(800, 600);
    }

    void Show(const char* file)
    {
        view->setSource(QUrl(QStringLiteral("qrc:/View/Shell/") + QString::fromLatin1(file)));
        ASSERT_EQ(view->status(), QQuickView::Ready) << file;
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QQuickItem* Item(const char* name) const
    {
        auto* item = view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        EXPECT_TRUE(item) << name;
        return item;
    }

    void Type(const char* field, const QString& text)
    {
        QQuickItem* item = Item(field);
        item->setProperty("text", QString());
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }

    void Click(const char* name)
    {
        QQuickItem* item = Item(name);
        // Two quick clicks on one spot make a double click; a move away in
        // between keeps them two clicks, as a person's hand does.
        QTest::mouseMove(view.get(), QPoint(view->width() - 1, view->height() - 1));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(view.get(), centre.toPoint());
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Rows of a list have no QObject parent: search the visual tree.
    static QQuickItem* FindVisual(QQuickItem* item, const char* name)
    {
        if (item->objectName() == QLatin1String(name))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = FindVisual(child, name))
                return found;
        return nullptr;
    }

    void ClickItem(QQuickItem* item)
    {
        QTest::mouseMove(view.get(), QPoint(view->width() - 1, view->height() - 1));
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(view.get(), centre);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Saves the window as a PNG and checks it is not blank: a picture of one
    // colour, or of a handful, has lost its text and controls.
    void Screenshot(const char* name)
    {
        QCoreApplication::processEvents();
        // The item's own grab renders through the scene graph in use; the
        // window grab answers nothing under the offscreen platform.
        const QSharedPointer<QQuickItemGrabResult> grab = view->rootObject()->grabToImage();
        ASSERT_TRUE(grab);
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
        ASSERT_TRUE(WaitFor([&] { return ready; }));
        const QImage image = grab->image();
        ASSERT_FALSE(image.isNull());
        QDir().mkpath(QStringLiteral(SHELL_SCREENSHOT_DIR));
        ASSERT_TRUE(image.save(QStringLiteral(SHELL_SCREENSHOT_DIR "/") + QString::fromLatin1(name)));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 16) << name;
    }

    ShellCoreRig rig;
    PasswordStrengthChecker checker;
    MenuViewModel menu;
    std::unique_ptr<LoginViewModel> login;
    std::unique_ptr<InitialPasswordSettingViewModel> firstRun;
    std::unique_ptr<MainViewModel> main;
    std::unique_ptr<NotificationViewModel> notifications;
    std::unique_ptr<QQuickView> view;
};

TEST_F(ShellViews, LockedAccountShowsItsSeconds)
{
    firstRun->initializePassword(kPassword);
    QSignalSpy created(firstRun.get(), &InitialPasswordSettingViewModel::SendRequest);
    ASSERT_TRUE(WaitFor([&] { return created.count() == 1; }));
    Show("LoginView.qml");
    QSignalSpy finished(login.get(), &LoginViewModel::loginFinished);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        login->loginExecute(QStringLiteral("admin"), QStringLiteral("Wrong!pass1"), false, false);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == attempt; }));
    }
    Click("loginErrorCloseButton");
    Type("loginIdField", QStringLiteral("admin"));
    Type("loginPasswordField", kPassword);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 6; }));
    EXPECT_TRUE(Item("loginErrorDialog")->isVisible());
    EXPECT_EQ(Item("loginErrorText")->property("text").toString(),
              QStringLiteral("The user account has been locked. Please try again in 31 second(s)."));
    Screenshot("login-locked.png");

    // Enter closes the message and sends nothing (a login sets the id at
    // once); the password box has the keys again.
    QSignalSpy sent(login.get(), &LoginViewModel::loginIdChanged);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(Item("loginErrorDialog")->isVisible());
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(view->rootObject()->property("busy").toBool());
    EXPECT_TRUE(Item("loginPasswordField")->hasActiveFocus());
}

TEST_F(ShellViews, AgreementRecordsBothAnswers)
{
    Show("LicenseAgreementView.qml");
    EXPECT_FALSE(Item("agreementOkButton")->isEnabled());
    Click("agreeLicenseCheckBox");
    EXPECT_TRUE(Item("agreementOkButton")->isEnabled());
    QSignalSpy firstRunShown(main.get(), &MainViewModel::showPasswordChangeView);
    Click("agreementOkButton");
    EXPECT_TRUE(rig.stored("Login/LicenseAgreed").toBool());
    EXPECT_FALSE(rig.stored("Login/CollectingAgreed").toBool());
    EXPECT_TRUE(rig.settings().containCollectingAgreed());
    EXPECT_TRUE(WaitFor([&] { return firstRunShown.count() == 1; }));
    Screenshot("agreement.png");
}

TEST_F(ShellViews, AgreementSaysWhenADamagedSettingsFileBroughtItBack)
{
    Show("LicenseAgreementView.qml");
    EXPECT_FALSE(Item("settingsDamagedNotice")->isVisible()) << "a first start says nothing";
    {
        QDir().mkpath(QFileInfo(rig.settingsFile()).path());
        QFile file(rig.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, '\x7f'));
    }
    rig.settings().loadSetting();
    QSignalSpy agreementShown(main.get(), &MainViewModel::showLicenseAgreementView);
    main->getServiceInformation();
    ASSERT_TRUE(WaitFor([&] { return agreementShown.count() == 1; }));
    QQuickItem* notice = Item("settingsDamagedNotice");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(), ShellTexts::settingsDamagedText(rig.settingsFile(), QString()));
    Screenshot("agreement-damaged-settings.png");
}

TEST_F(ShellViews, FirstRunRefusesWeakPasswordsThenSetsTheAdministrator)
{
    Show("InitialPasswordView.qml");
    QQuickItem* message = Item("passwordRatingText");
    QQuickItem* ok = Item("initialOkButton");
    // Where the boxes and buttons are; the message changing below must not
    // move them.
    const char* const placed[] = {"initialPasswordField", "initialConfirmField", "passwordRatingText",
                                  "savePasswordCheckBox", "initialOkButton"};
    QCoreApplication::processEvents();
    std::map<std::string, QPointF> places;
    for (const char* name : placed)
        places[name] = Item(name)->mapToScene(QPointF(0, 0));
    const auto expectInPlace = [&](const std::string& when) {
        QCoreApplication::processEvents();
        for (const char* name : placed)
            EXPECT_EQ(Item(name)->mapToScene(QPointF(0, 0)), places[name]) << name << " moved: " << when;
    };
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("admin"), "This password is identical with the ID."},
        {QStringLiteral("short1!"),
         "For 8 to 9 characters, it should be a combination of at least three of the following: alphabets (case "
         "sensitive), numbers, or special characters."},
        {QStringLiteral("Ab1!xxxxz"), "The string uses the same character four or more times in a row (e.g. 1111, aaaa)."},
        {kPassword, "This password is available."},
    };
    for (const auto& [password, text] : cases) {
        Type("initialPasswordField", password);
        EXPECT_EQ(message->property("text").toString(), QString::fromLatin1(text)) << password.toStdString();
        EXPECT_FALSE(ok->isEnabled());
        expectInPlace(password.toStdString());
    }
    Type("initialConfirmField", QStringLiteral("Tq7!mercurx"));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Passwords didn't matched."));
    EXPECT_FALSE(ok->isEnabled());
    expectInPlace("mismatch");
    Type("initialConfirmField", kPassword);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("This password is available."));
    EXPECT_TRUE(ok->isEnabled());
    expectInPlace("match");
    Click("savePasswordCheckBox");
    EXPECT_TRUE(firstRun->savePasswordChecked());
    Screenshot("first-run.png");

    QSignalSpy requests(firstRun.get(), &InitialPasswordSettingViewModel::SendRequest);
    Click("initialOkButton");
    ASSERT_TRUE(WaitFor([&] { return requests.count() == 1; }));
    EXPECT_EQ(requests.at(0).at(0).value<ViewerRequestSharedPtr>()->type(), ViewerRequest::ShowLoginView);
    EXPECT_EQ(rig.stored("Login/ID").toString(), QStringLiteral("admin"));
}

TEST_F(ShellViews, LoginShowsTheErrorThenLogsIn)
{
    firstRun->initializePassword(kPassword);
    QSignalSpy created(firstRun.get(), &InitialPasswordSettingViewModel::SendRequest);
    ASSERT_TRUE(WaitFor([&] { return created.count() == 1; }));

    Show("LoginView.qml");
    Type("loginIdField", QStringLiteral("admin"));
    Type("loginPasswordField", QStringLiteral("Wrong!pass1"));
    QSignalSpy finished(login.get(), &LoginViewModel::loginFinished);
    Click("loginButton");
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    QCoreApplication::processEvents();
    auto* errorText = view->rootObject()->findChild<QObject*>(QStringLiteral("loginErrorText"));
    ASSERT_TRUE(errorText);
    EXPECT_EQ(errorText->property("text").toString(), QStringLiteral("Invalid ID or password."));
    Screenshot("login-error.png");

    EXPECT_TRUE(Item("loginErrorDialog")->isVisible());
    Click("loginErrorCloseButton");
    EXPECT_FALSE(Item("loginErrorDialog")->isVisible());
    Type("loginPasswordField", kPassword);
    QSignalSpy requests(login.get(), &LoginViewModel::SendRequest);
    Click("autoLoginCheckBox");
    Screenshot("login.png");
    Click("loginButton");
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 2; }));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<ViewerRequestSharedPtr>()->type(), ViewerRequest::ShowMonitoringView);
    EXPECT_TRUE(rig.stored("Login/AutoLogin").toBool());
}

// After a logout the login screen (made anew, as the window does) shows the
// stored "Auto login", and the next login keeps it.
TEST_F(ShellViews, AutoLoginBoxShowsTheStoredChoiceAfterALogout)
{
    firstRun->initializePassword(kPassword);
    QSignalSpy created(firstRun.get(), &InitialPasswordSettingViewModel::SendRequest);
    ASSERT_TRUE(WaitFor([&] { return created.count() == 1; }));
    QSignalSpy finished(login.get(), &LoginViewModel::loginFinished);

    Show("LoginView.qml");
    Type("loginIdField", QStringLiteral("admin"));
    Type("loginPasswordField", kPassword);
    Click("autoLoginCheckBox");
    Click("loginButton");
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    ASSERT_TRUE(rig.stored("Login/AutoLogin").toBool());

    login->logoutExecute();
    login->loadLocalSetting();
    Show("LoginView.qml");
    EXPECT_TRUE(Item("autoLoginCheckBox")->property("checked").toBool());
    EXPECT_FALSE(Item("saveIdCheckBox")->property("checked").toBool());
    EXPECT_EQ(Item("loginIdField")->property("text").toString(), QStringLiteral("admin"));
    EXPECT_TRUE(rig.stored("Login/AutoLogin").toBool());

    Type("loginPasswordField", kPassword);
    Click("loginButton");
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 2; }));
    EXPECT_TRUE(rig.stored("Login/AutoLogin").toBool());
    EXPECT_TRUE(rig.stored("Login/HashPassword").toBool());
    EXPECT_FALSE(rig.stored("Login/Password").toByteArray().isEmpty());

    // A box the operator clears shows cleared after the next reload too.
    login->logoutExecute();
    login->loadLocalSetting();
    Click("autoLoginCheckBox");
    EXPECT_FALSE(login->autologinChecked());
    Type("loginPasswordField", kPassword);
    Click("loginButton");
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 3; }));
    EXPECT_FALSE(rig.stored("Login/AutoLogin").toBool());
    login->logoutExecute();
    login->loadLocalSetting();
    EXPECT_FALSE(Item("autoLoginCheckBox")->property("checked").toBool());
}

TEST_F(ShellViews, HeaderShowsNotificationsAndLogsOut)
{
    Show("HeaderShellControls.qml");
    QObject* tip = view->rootObject()->findChild<QObject*>(QStringLiteral("notificationToolTip"));
    auto* popup = view->rootObject()->findChild<QObject*>(QStringLiteral("notificationPopup"));
    ASSERT_TRUE(tip && popup);
    menu.setLoginStatus(true);
    Click("notificationButton"); // nothing to show yet
    EXPECT_FALSE(popup->property("opened").toBool());

    // A new notice shows its title as a tooltip while the list is closed.
    rig.bridge->onCoreServiceEvent(std::make_shared<Corvane::Core::ShowSystemUpdatePanelEvent>());
    ASSERT_TRUE(WaitFor([&] { return tip->property("visible").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Upgrade Corvane Viewer"));
    EXPECT_EQ(tip->property("timeout").toInt(), 5000);
    // It takes no press: a click where it lies reaches the control beneath
    // (in the window, the shortcut box's buttons under the header).
    QQmlComponent beneathComponent(view->engine());
    beneathComponent.setData("import QtQuick 2.15\nMouseArea { property int presses: 0; onPressed: presses++ }", QUrl());
    std::unique_ptr<QQuickItem> beneath(qobject_cast<QQuickItem*>(beneathComponent.create()));
    ASSERT_TRUE(beneath);
    beneath->setParentItem(view->contentItem());
    beneath->setZ(-1);
    beneath->setSize(QSizeF(view->width(), view->height()));
    auto* tipItem = qobject_cast<QQuickItem*>(tip);
    ASSERT_TRUE(tipItem && tipItem->width() > 0 && tipItem->height() > 0);
    const QPoint onTip = tipItem->mapToScene(QPointF(tipItem->width() / 2, tipItem->height() / 2)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, onTip);
    EXPECT_EQ(beneath->property("presses").toInt(), 1);

    Click("notificationButton");
    ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); }));
    auto* list = popup->findChild<QQuickItem*>(QStringLiteral("notificationList"));
    ASSERT_TRUE(list);
    QQuickItem* title = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (title = FindVisual(list, "notificationTitle")) != nullptr; }));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Upgrade Corvane Viewer"));
    // Emptying the list closes it.
    notifications->clear();
    EXPECT_TRUE(WaitFor([&] { return !popup->property("opened").toBool(); }));

    QQuickItem* logout = Item("logoutButton");
    EXPECT_TRUE(logout->isVisible());
    EXPECT_TRUE(logout->property("text").toString().startsWith(QStringLiteral("Logout (")));
    QSignalSpy requests(login.get(), &LoginViewModel::SendRequest);
    Click("logoutButton");
    EXPECT_TRUE(login->logout());
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(ShellViews, AdministratorsExtendAnExpiredDevicePassword)
{
    QQmlPropertyMap rights;
    rights.insert(QStringLiteral("isAdmin"), true);
    view->rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &rights);
    Show("HeaderShellControls.qml");
    auto* popup = view->rootObject()->findChild<QObject*>(QStringLiteral("notificationPopup"));
    ASSERT_TRUE(popup);
    menu.setLoginStatus(true);

    auto added = std::make_shared<Corvane::Core::AddDeviceEvent>();
    added->device.deviceID = "dev-1";
    added->device.name = "Warehouse NVR";
    rig.bridge->onCoreServiceEvent(added);
    auto expired = std::make_shared<Corvane::Core::ShowSystemAlarmPanelEvent>();
    expired->eventLog.type = "SystemEvent.DevicePasswordExpiry";
    expired->eventLog.isDevice = true;
    expired->eventLog.deviceID = "dev-1";
    rig.bridge->onCoreServiceEvent(expired);
    ASSERT_TRUE(WaitFor([&] { return notifications->eventListModel()->count() == 1; }));

    Click("notificationButton");
    ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); }));
    auto* list = popup->findChild<QQuickItem*>(QStringLiteral("notificationList"));
    ASSERT_TRUE(list);
    QQuickItem* extend = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (extend = FindVisual(list, "extendPasswordButton")) != nullptr; }));
    EXPECT_TRUE(extend->isVisible());
    QQuickItem* title = FindVisual(list, "notificationTitle");
    ASSERT_TRUE(title);
    // The device-password notice names its device in the list.
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("[Warehouse NVR] Device password expired"));
    ClickItem(extend);
    EXPECT_EQ(notifications->eventListModel()->count(), 0);
    EXPECT_TRUE(WaitFor([&] { return !popup->property("opened").toBool(); }));
}

// Extending a device password's period changes the device: a user who is
// no administrator sees the notice but is not offered the extension.
TEST_F(ShellViews, OthersSeeAnExpiredDevicePasswordWithoutTheExtension)
{
    QQmlPropertyMap rights;
    rights.insert(QStringLiteral("isAdmin"), false);
    view->rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &rights);
    Show("HeaderShellControls.qml");
    auto* popup = view->rootObject()->findChild<QObject*>(QStringLiteral("notificationPopup"));
    ASSERT_TRUE(popup);
    menu.setLoginStatus(true);

    auto added = std::make_shared<Corvane::Core::AddDeviceEvent>();
    added->device.deviceID = "dev-1";
    added->device.name = "Warehouse NVR";
    rig.bridge->onCoreServiceEvent(added);
    auto expired = std::make_shared<Corvane::Core::ShowSystemAlarmPanelEvent>();
    expired->eventLog.type = "SystemEvent.DevicePasswordExpiry";
    expired->eventLog.isDevice = true;
    expired->eventLog.deviceID = "dev-1";
    rig.bridge->onCoreServiceEvent(expired);
    ASSERT_TRUE(WaitFor([&] { return notifications->eventListModel()->count() == 1; }));

    Click("notificationButton");
    ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); }));
    auto* list = popup->findChild<QQuickItem*>(QStringLiteral("notificationList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(WaitFor([&] { return FindVisual(list, "notificationTitle") != nullptr; }));
    QQuickItem* extend = FindVisual(list, "extendPasswordButton");
    EXPECT_TRUE(extend == nullptr || !extend->isVisible());
}

} // namespace
