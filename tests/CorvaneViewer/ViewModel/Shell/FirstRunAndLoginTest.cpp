// First run, login, lock-out, automatic login and logout through the real
// core and Qt bridge; the settings file is read back as the next start
// would read it.

#include "ShellCoreRig.h"

#include <InitialPasswordSettingViewModel.h>
#include <LoginViewModel.h>
#include <PasswordStrengthChecker.h>

#include <Crypto/PasswordDigest.h>
#include <Define/CorvaneLoginErrorCode.h>
#include <Define/CorvanePasswordStrength.h>

#include <QFile>
#include <QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using CorvaneViewerDefine::CorvaneLoginErrorCode;
using CorvaneViewerDefine::ViewerRequest;
using CorvaneViewerDefine::ViewerRequestSharedPtr;
using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

const QString kPassword = QStringLiteral("Tq7!mercury");

ViewerRequest::Type RequestType(const QSignalSpy& spy, int at)
{
    return spy.at(at).at(0).value<ViewerRequestSharedPtr>()->type();
}

class FirstRunAndLogin : public ::testing::Test
{
protected:
    void SetUp() override { qRegisterMetaType<ViewerRequestSharedPtr>(); }

    // The first-run screen's OK with a password the rules accept.
    void SetUpAdministrator(bool savePassword)
    {
        ASSERT_EQ(PasswordStrengthChecker().test(kPassword), CorvaneViewerDefine::CorvanePasswordStrength::Success);
        InitialPasswordSettingViewModel firstRun(rig.bridge.get());
        firstRun.setSavePasswordChecked(savePassword);
        QSignalSpy requests(&firstRun, &InitialPasswordSettingViewModel::SendRequest);
        firstRun.initializePassword(kPassword);
        ASSERT_TRUE(WaitFor([&] { return requests.count() == 1; }));
        EXPECT_EQ(RequestType(requests, 0), ViewerRequest::ShowLoginView);
    }

    // One login through the screen's call; the error dialog's arguments, or
    // (-1, -1) when the login succeeded.
    std::pair<int, int> Login(LoginViewModel& login, const QString& id, const QString& password, bool saveId,
                              bool autoLogin)
    {
        QSignalSpy finished(&login, &LoginViewModel::loginFinished);
        QSignalSpy errors(&login, &LoginViewModel::openErrorMessageDialog);
        login.loginExecute(id, password, saveId, autoLogin);
        EXPECT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        if (errors.isEmpty())
            return {-1, -1};
        return {errors.at(0).at(0).toInt(), errors.at(0).at(1).toInt()};
    }

    ShellCoreRig rig;
};

TEST_F(FirstRunAndLogin, FirstRunCreatesTheAdministratorUnderANewIdWithItsDigest)
{
    SetUpAdministrator(true);

    // "Save ID/password": the id and the digest are kept, automatic login is not.
    EXPECT_EQ(rig.stored("Login/ID").toString(), QStringLiteral("admin"));
    EXPECT_TRUE(rig.stored("Login/HashPassword").toBool());
    EXPECT_TRUE(rig.stored("Login/SavePassword").toBool());
    EXPECT_FALSE(rig.stored("Login/AutoLogin").toBool());
    const QByteArray cipher = rig.stored("Login/Password").toByteArray();
    EXPECT_FALSE(cipher.isEmpty());

    // The core made "admin" with a version-4 UUID, and checks the typed
    // password against the digest salted with it.
    LoginViewModel login(rig.bridge.get());
    EXPECT_EQ(login.id(), QStringLiteral("admin")); // the next login screen shows the id
    EXPECT_TRUE(login.password().isEmpty());
    EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, false, false), std::make_pair(-1, -1));
    const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid4.match(login.userGuid()).hasMatch()) << login.userGuid().toStdString();
    const QString digest = Corvane::MakePasswordDigest(login.userGuid(), kPassword);
    EXPECT_EQ(login.password(), digest); // only the digest is held after the reply
    EXPECT_TRUE(login.hashPassword());
    EXPECT_FALSE(cipher.contains(digest.toUtf8())); // stored encrypted, never in clear

    // A second set-up is refused by the core and changes nothing.
    InitialPasswordSettingViewModel again(rig.bridge.get());
    QSignalSpy requests(&again, &InitialPasswordSettingViewModel::SendRequest);
    QObject probe;
    bool answered = false;
    again.initializePassword(QStringLiteral("Other!pass9"));
    rig.bridge->RequestToCoreService(&Corvane::Core::ICoreService::GetServiceInformation, &probe,
                                     std::make_shared<Corvane::Core::GetServiceInformationRequest>(),
                                     [&](const QCoreServiceReplyPtr&) { answered = true; });
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
}

TEST_F(FirstRunAndLogin, WrongPasswordsThenTheLockOutWithItsSeconds)
{
    SetUpAdministrator(false);
    LoginViewModel login(rig.bridge.get());
    const auto invalid = std::make_pair(int(CorvaneLoginErrorCode::InvalidIdOrPassword), 0);

    EXPECT_EQ(Login(login, QStringLiteral("nobody"), kPassword, false, false), invalid);
    for (int attempt = 1; attempt <= 5; ++attempt)
        EXPECT_EQ(Login(login, QStringLiteral("admin"), QStringLiteral("Wrong!pass1"), false, false), invalid)
            << "attempt " << attempt;
    // Locked for 30 seconds: even the right password is answered with the
    // seconds left (the core adds one).
    EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, false, false),
              std::make_pair(int(CorvaneLoginErrorCode::AccountBlocked), 31));
    rig.now += 12;
    EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, false, false),
              std::make_pair(int(CorvaneLoginErrorCode::AccountBlocked), 19));
    rig.now += 19;
    QSignalSpy requests(&login, &LoginViewModel::SendRequest);
    EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, false, false), std::make_pair(-1, -1));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(RequestType(requests, 0), ViewerRequest::ShowMonitoringView);
}

TEST_F(FirstRunAndLogin, StoredChoicesFollowTheCheckBoxes)
{
    SetUpAdministrator(false);
    struct Case
    {
        bool saveId;
        bool autoLogin;
        const char* storedId;
        bool storedDigest;
    };
    const Case cases[] = {
        {false, true, "admin", true},
        {true, false, "admin", false},
        {false, false, "", false},
        {true, true, "admin", true},
    };
    for (const Case& c : cases) {
        LoginViewModel login(rig.bridge.get());
        EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, c.saveId, c.autoLogin), std::make_pair(-1, -1));
        EXPECT_EQ(rig.stored("Login/ID").toString(), QString::fromLatin1(c.storedId));
        EXPECT_EQ(!rig.stored("Login/Password").toByteArray().isEmpty(), c.storedDigest);
        EXPECT_EQ(rig.stored("Login/HashPassword").toBool(), c.storedDigest);
        EXPECT_EQ(rig.stored("Login/SavePassword").toBool(), c.saveId);
        EXPECT_EQ(rig.stored("Login/AutoLogin").toBool(), c.autoLogin);
    }
}

TEST_F(FirstRunAndLogin, AutoLoginSurvivesAFailedAttemptAndEndsWithTheLogout)
{
    SetUpAdministrator(false);
    {
        LoginViewModel login(rig.bridge.get());
        EXPECT_EQ(Login(login, QStringLiteral("admin"), kPassword, false, true), std::make_pair(-1, -1));
    }
    const QByteArray storedCipher = rig.stored("Login/Password").toByteArray();

    // The next start logs in with the stored digest alone.
    rig.settings().loadSetting();
    LoginViewModel next(rig.bridge.get());
    EXPECT_TRUE(next.autologinChecked());
    EXPECT_TRUE(next.hashPassword());
    EXPECT_EQ(next.id(), QStringLiteral("admin"));
    QSignalSpy finished(&next, &LoginViewModel::loginFinished);
    QSignalSpy requests(&next, &LoginViewModel::SendRequest);
    next.loginExecute();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(RequestType(requests, 0), ViewerRequest::ShowMonitoringView);

    // A mistyped attempt with "Auto login" checked leaves the remembered
    // login as it was.
    EXPECT_EQ(Login(next, QStringLiteral("intruder"), QStringLiteral("Guess!ing1"), false, true).first,
              int(CorvaneLoginErrorCode::InvalidIdOrPassword));
    EXPECT_EQ(Login(next, QStringLiteral("admin"), QStringLiteral("Guess!ing1"), true, true).first,
              int(CorvaneLoginErrorCode::InvalidIdOrPassword));
    EXPECT_EQ(rig.stored("Login/ID").toString(), QStringLiteral("admin"));
    EXPECT_EQ(rig.stored("Login/Password").toByteArray(), storedCipher);
    EXPECT_TRUE(rig.stored("Login/AutoLogin").toBool());
    EXPECT_FALSE(rig.stored("Login/SavePassword").toBool());

    // Logout forgets the digest, goes back to the login view, then logs out.
    requests.clear();
    QSignalSpy reset(&next, &LoginViewModel::resetPassword);
    next.logoutExecute();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(RequestType(requests, 0), ViewerRequest::ShowLoginView);
    EXPECT_EQ(RequestType(requests, 1), ViewerRequest::Logout);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(next.logout());
    EXPECT_TRUE(next.password().isEmpty());
    EXPECT_FALSE(next.hashPassword());
    EXPECT_TRUE(rig.stored("Login/Password").toByteArray().isEmpty());
    EXPECT_FALSE(rig.stored("Login/HashPassword").toBool());

    // The start after the logout shows the stored "Auto login" but does not
    // try an empty password (which would count toward the lock-out); the id
    // is still offered.
    rig.settings().loadSetting();
    LoginViewModel afterLogout(rig.bridge.get());
    EXPECT_TRUE(afterLogout.autologinChecked());
    EXPECT_EQ(afterLogout.id(), QStringLiteral("admin"));
    QSignalSpy errors(&afterLogout, &LoginViewModel::openErrorMessageDialog);
    QSignalSpy done(&afterLogout, &LoginViewModel::loginFinished);
    afterLogout.loginExecute();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    const std::int16_t failuresBefore = [&] {
        std::int16_t count = 0;
        rig.core->RunOnCommandStrandForTest([&] {
            if (const auto* lock = rig.core->LoginLocksForTest().Find("admin"))
                count = lock->blocked;
        });
        return count;
    }();
    EXPECT_EQ(failuresBefore, 1); // only the mistyped attempt above
}

// A "management.sqlite" that cannot be read: the login names the data file
// instead of calling the right password wrong.
TEST(FirstRunAndLoginUnreadableData, TheLoginSaysTheDataFileCannotBeOpened)
{
    qRegisterMetaType<ViewerRequestSharedPtr>();
    ShellCoreRig rig([](const QString& folder) {
        QFile file(folder + QStringLiteral("/management.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    });
    LoginViewModel login(rig.bridge.get());
    QSignalSpy finished(&login, &LoginViewModel::loginFinished);
    QSignalSpy errors(&login, &LoginViewModel::openErrorMessageDialog);
    login.loginExecute(QStringLiteral("admin"), kPassword, false, false);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), int(CorvaneLoginErrorCode::DataFileUnreadable));
}

} // namespace
