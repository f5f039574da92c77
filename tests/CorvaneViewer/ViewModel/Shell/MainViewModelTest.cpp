// The window's view routing through the real core, and the write rules of
// the main and menu view models.

#include "ShellCoreRig.h"
#include "TestSupport.h"

#include <InitialPasswordSettingViewModel.h>
#include <MainViewModel.h>
#include <MenuViewModel.h>
#include <ShellTexts.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

enum class View { None, Agreement, FirstRun, Login, Monitoring };

// Runs the routing and tells which view the window is asked to show.
View Route(MainViewModel& main)
{
    View shown = View::None;
    QObject scope;
    QObject::connect(&main, &MainViewModel::showLicenseAgreementView, &scope, [&] { shown = View::Agreement; });
    QObject::connect(&main, &MainViewModel::showPasswordChangeView, &scope, [&] { shown = View::FirstRun; });
    QObject::connect(&main, &MainViewModel::showLoginView, &scope, [&] { shown = View::Login; });
    QObject::connect(&main, &MainViewModel::showMonitoringView, &scope, [&] { shown = View::Monitoring; });
    main.getServiceInformation();
    WaitFor([&] { return shown != View::None; });
    return shown;
}

// A settings file that cannot be read brings the agreement back, and the
// agreement screen says why.
TEST(MainViewModel, ADamagedSettingsFileIsNamedWithTheAgreement)
{
    ShellCoreRig rig;
    MainViewModel main(rig.bridge.get());
    EXPECT_EQ(Route(main), View::Agreement);
    EXPECT_TRUE(main.settingsNotice().isEmpty()) << "a first start says nothing";

    QSignalSpy changed(&main, &MainViewModel::settingsNoticeChanged);
    {
        QDir().mkpath(QFileInfo(rig.settingsFile()).path());
        QFile file(rig.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x01 not a settings line\n") + QByteArray(200, '\xfe'));
    }
    rig.settings().loadSetting();
    EXPECT_EQ(Route(main), View::Agreement);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(main.settingsNotice(), ShellTexts::settingsDamagedText(rig.settingsFile(), QString()));
    EXPECT_TRUE(main.settingsNotice().startsWith(QStringLiteral("The settings file ")));
}

// The agreement screen also says why it is back when the settings file was
// empty, or held a stored polygon that crashed Qt's reader at every start
// (the file is then kept aside under another name).
TEST(MainViewModel, AnEmptyOrHostileSettingsFileIsNamedWithTheAgreement)
{
    const std::string polygon = CorvaneTest::ReadFile(CorvaneTest::DataPath("settings/polygon.ini"));
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty" : "polygon");
        ShellCoreRig rig;
        MainViewModel main(rig.bridge.get());
        QDir().mkpath(QFileInfo(rig.settingsFile()).path());
        CorvaneTest::WriteFile(rig.settingsFile().toStdString(), empty ? std::string() : polygon);
        rig.settings().loadSetting();
        EXPECT_EQ(Route(main), View::Agreement);
        const QString keptAs = rig.settingsFile() + QStringLiteral(".damaged");
        EXPECT_EQ(main.settingsNotice(), empty ? ShellTexts::settingsEmptyText(rig.settingsFile())
                                               : ShellTexts::settingsDamagedText(rig.settingsFile(), keptAs));
        EXPECT_EQ(QFile::exists(keptAs), !empty);
    }
}

TEST(MainViewModel, RoutesAgreementThenFirstRunThenLogin)
{
    ShellCoreRig rig;
    MainViewModel main(rig.bridge.get());
    EXPECT_EQ(Route(main), View::Agreement);

    // OK on the agreement screen records both answers and routes again.
    View shown = View::None;
    QObject::connect(&main, &MainViewModel::showPasswordChangeView, [&] { shown = View::FirstRun; });
    main.setCollectingAgreed(false);
    main.setLicenseAgreed();
    ASSERT_TRUE(WaitFor([&] { return shown == View::FirstRun; }));
    EXPECT_TRUE(rig.stored("Login/LicenseAgreed").toBool());
    EXPECT_TRUE(rig.stored("Login/CollectingAgreed").isValid());

    InitialPasswordSettingViewModel firstRun(rig.bridge.get());
    QSignalSpy requests(&firstRun, &InitialPasswordSettingViewModel::SendRequest);
    firstRun.initializePassword(QStringLiteral("Tq7!mercury"));
    ASSERT_TRUE(WaitFor([&] { return requests.count() == 1; }));
    EXPECT_EQ(Route(main), View::Login);

    // A window opened while logged in goes straight to monitoring.
    main.setLoginStatus(true);
    EXPECT_EQ(Route(main), View::Monitoring);
}

TEST(MainViewModel, AgreementWithoutTheCollectingAnswerIsAskedAgain)
{
    ShellCoreRig rig;
    // An older version's file: the agreement accepted, the statistics
    // question never asked.
    rig.settings().setLicenseAgreed();
    rig.settings().loadSetting();
    ASSERT_FALSE(rig.settings().containCollectingAgreed());
    MainViewModel main(rig.bridge.get());
    EXPECT_EQ(Route(main), View::Agreement);
    main.setCollectingAgreed(true);
    EXPECT_TRUE(rig.settings().containCollectingAgreed());
    EXPECT_EQ(Route(main), View::FirstRun);
}

TEST(MainViewModel, WritesEmitAsTheirRulesSay)
{
    MainViewModel main(nullptr, QStringLiteral("2026-12-17"));
    MenuViewModel menu;
    EXPECT_EQ(main.buildDate(), QStringLiteral("2026-12-17"));

    QSignalSpy osd(&main, &MainViewModel::displayOsdChanged);
    main.setDisplayOsd(true); // the initial value
    EXPECT_EQ(osd.count(), 0);
    main.setDisplayOsd(false);
    EXPECT_EQ(osd.count(), 1);

    QSignalSpy status(&main, &MainViewModel::LoginStatusChangedEvent);
    QSignalSpy menuStatus(&menu, &MenuViewModel::LoginStatusChangedEvent);
    main.setLoginStatus(false);
    main.setLoginStatus(false);
    menu.setLoginStatus(false);
    menu.setLoginStatus(false);
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(menuStatus.count(), 2);

    QSignalSpy flips(&main, &MainViewModel::panelFlipListChanged);
    main.setPanelFlipList({false, false, false});
    EXPECT_EQ(flips.count(), 0);
    main.setPanelFlipList({false, true, false});
    main.setPanelFlipList({false, true});
    EXPECT_EQ(flips.count(), 2);

    QSignalSpy mode(&main, &MainViewModel::viewerModeChanged);
    main.setViewerMode(MainViewModel::Windowed);
    EXPECT_EQ(mode.count(), 0);
    main.setViewerMode(MainViewModel::FullScreen);
    EXPECT_EQ(mode.count(), 1);

    QSignalSpy height(&main, &MainViewModel::timelineHeightChanged);
    main.setTimelineHeight(100);
    EXPECT_EQ(height.count(), 0);
    main.setTimelineHeight(std::nanf(""));
    main.setTimelineHeight(std::nanf(""));
    EXPECT_EQ(height.count(), 2);

    main.setWindowPosition(10, 20, MainViewModel::Maximized);
    EXPECT_EQ(main.viewerMode(), MainViewModel::Maximized);
    EXPECT_EQ(mode.count(), 1); // stored without a signal
}

TEST(MainViewModel, ManualInTheLanguagesItIsWrittenIn)
{
    const std::pair<const char*, const char*> cases[] = {
        {"English-UK", "English"}, {"German", "English"}, {"Chinese", "English"},
        {"Russian", "Russian"},    {"Korean", "Korean"},  {"Japanese", "Japanese"},
    };
    for (const auto& [language, folder] : cases)
        EXPECT_EQ(MainViewModel::manualPath(QString::fromLatin1(language)),
                  QCoreApplication::applicationDirPath() + QStringLiteral("/Manual/") + QString::fromLatin1(folder)
                      + QStringLiteral("/index.html"))
            << language;
}

} // namespace
