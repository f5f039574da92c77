// The Local Settings page with the real program: "Auto run when OS start"
// adds the desktop session's autostart entry and takes it away again (no
// restart), and another language is asked for, saved, and then the program
// restarts itself (one new instance with "--restart") and comes up in that
// language.

#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>

namespace CorvaneTest {
namespace {

// Takes one viewer session from its first run to the login after a restart, acting through the
// automation hook and checking results both on the page and in the files the program writes. The
// steps build on each other: the autostart part ends with the box unticked again, and the language
// chosen before the cancelled question is still selected when OK is pressed the second time. A
// message left open would disturb the next step, so each one is closed before the test goes on.
constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kSetup = "setupMainView";
constexpr int kLocalSettingsPage = 11;

// Holds no state of its own: the helpers are static and work on the session or hook passed in, so
// they serve equally before and after the restart.
class LocalSettingsRestart : public ::testing::Test
{
protected:
    // The OK button being shown is the sign that the page is ready; if the navigation fails, the
    // wait of up to 20 seconds is skipped.
    static bool openPage(ViewerSession& viewer)
    {
        HookClient& hook = viewer.hook();
        Navigator to(viewer);
        return to.openSetupPage(kLocalSettingsPage)
               && HookClient::waitFor([&] { return hook.shown("localSettingsOk"); }, std::chrono::seconds(20));
    }

    // Presses OK and waits for the page's message; its text.
    static QString apply(HookClient& hook)
    {
        // The click's result is not checked here: if it fails, no message appears and the wait
        // below runs out.
        hook.click("localSettingsOk", {{"window", kSetup}});
        const QString name = QStringLiteral("localSettingsMessage/messageDialogText");
        // On a timeout the caller gets an empty string, which equals none of the texts the test
        // expects.
        if (!HookClient::waitFor([&] { return hook.shown(name); }, std::chrono::seconds(20)))
            return {};
        return hook.get(name, "text").toString();
    }

    // Waits until the button is gone, because a following apply() would otherwise find the old
    // message still shown and return its text.
    static bool closeMessage(HookClient& hook)
    {
        const QString name = QStringLiteral("localSettingsMessage/messageDialogClose");
        return hook.click(name, {{"window", kSetup}})
               && HookClient::waitFor([&] { return !hook.shown(name); }, std::chrono::seconds(10));
    }

    // Reads the settings file rather than the page, so it tells what was saved and not what is
    // merely selected; a missing key gives an empty string.
    static QString storedLanguage(const ViewerSession& viewer)
    {
        QSettings ini(QString::fromStdString(viewer.folder()) +
                          QStringLiteral("/public/Documents/CorvaneViewer/viewer_settings.ini"),
                      QSettings::IniFormat);
        return ini.value(QStringLiteral("Main/Language")).toString();
    }
};

TEST_F(LocalSettingsRestart, AutostartEntryAndLanguageRestart)
{
    ViewerSession viewer("local-settings", true);
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();
    ASSERT_TRUE(openPage(viewer)) << hook.lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("page", kSetup)) << viewer.error();

    // The autostart entry of the desktop session appears and goes, at once.
    const std::string entry = viewer.folder() + "/home/.config/autostart/CorvaneViewer.desktop";
    // Without this check, an entry that was already there would pass for one made by the program.
    ASSERT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(hook.set("autoStartBox", "checked", true));
    EXPECT_EQ(apply(hook), QStringLiteral("Local settings changed"));
    // Checked once without polling, so the entry has to be on disk by the time the message shows.
    EXPECT_TRUE(std::filesystem::exists(entry));
    const std::string desktop = ReadFile(entry);
    EXPECT_NE(desktop.find("Exec="), std::string::npos) << desktop;
    std::printf("autostart entry:\n%s\n", desktop.c_str());
    ASSERT_TRUE(viewer.screenshot("autostart-saved", kSetup)) << viewer.error();
    ASSERT_TRUE(closeMessage(hook));
    ASSERT_TRUE(hook.set("autoStartBox", "checked", false));
    EXPECT_EQ(apply(hook), QStringLiteral("Local settings changed"));
    EXPECT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(closeMessage(hook));
    // Looked at only after the message is closed, since closing it is what triggers the restart in
    // the language case.
    EXPECT_TRUE(viewer.restartedInstances().empty()) << "no restart without a language change";

    // Another language: asked first; cancelling keeps everything.
    const QJsonArray languages = hook.get("languageBox", "model").toArray();
    // Stays -1 if the name is not in the list; if German were the third entry, the loop would give
    // 2, the value then set as currentIndex.
    int german = -1;
    for (int i = 0; i < languages.size(); ++i)
        if (languages.at(i).toString() == QLatin1String("German"))
            german = i;
    ASSERT_GE(german, 0) << "no German in the language list";
    const QString before = storedLanguage(viewer);
    ASSERT_TRUE(hook.set("languageBox", "currentIndex", german));
    // Not apply(), which waits for the message: here a question comes first.
    hook.click("localSettingsOk", {{"window", kSetup}});
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("languageAskDialog"); }, std::chrono::seconds(10)));
    EXPECT_EQ(hook.get("languageAskDialog/askMessage", "text").toString(),
              QStringLiteral("Do you want to change language? After change language, the program will restart."));
    ASSERT_TRUE(viewer.screenshot("language-asked", kSetup)) << viewer.error();
    // The reply is ignored; a failed call shows in the next wait, as the dialog would stay open.
    hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "languageAskDialog"}, {"method", "reject"},
               {"args", QJsonArray()}});
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown("languageAskDialog"); }, std::chrono::seconds(10)));
    EXPECT_EQ(storedLanguage(viewer), before);

    // Accepted: saved, "The system restarts", and closing that restarts.
    const int pid = viewer.viewerPid();
    hook.click("localSettingsOk", {{"window", kSetup}});
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("languageAskDialog"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "languageAskDialog"}, {"method", "accept"},
                           {"args", QJsonArray()}})
                    .value("ok")
                    .toBool());
    const QString name = QStringLiteral("localSettingsMessage/messageDialogText");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(name); }, std::chrono::seconds(20)));
    EXPECT_EQ(hook.get(name, "text").toString(), QStringLiteral("The system restarts"));
    // Read while the message is still open, which proves that the language is saved before the
    // restart begins.
    EXPECT_EQ(storedLanguage(viewer), QStringLiteral("German"));
    ASSERT_TRUE(viewer.screenshot("language-restarts", kSetup)) << viewer.error();
    ASSERT_TRUE(closeMessage(hook));

    // Has to come before any further command: the hook reference taken at the start is used again
    // below, now for the new instance.
    ASSERT_TRUE(viewer.followRestart()) << viewer.error() << viewer.logTail();
    // A different process id shows a real restart, and the single recorded instance must be the
    // one the session now follows.
    EXPECT_NE(viewer.viewerPid(), pid);
    EXPECT_EQ(viewer.restartedInstances().size(), 1u);
    EXPECT_EQ(viewer.restartedInstances().front(), viewer.viewerPid());
    // The new instance runs in the chosen language: the login screen, then
    // the page shows it as the current one.
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ASSERT_TRUE(openPage(viewer)) << hook.lastError().toStdString();
    // Nothing has set the box in this instance, so its text comes from the saved language.
    EXPECT_EQ(hook.get("languageBox", "currentText").toString(), QStringLiteral("German"));
    ASSERT_TRUE(viewer.screenshot("after-restart", kSetup)) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
