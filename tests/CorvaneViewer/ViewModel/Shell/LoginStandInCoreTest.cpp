// Login paths the real core cannot reach here without a directory server or
// a device that reports its password expiry: a stand-in core answers them,
// the real bridge and object cache carry them.

#include "ShellCoreRig.h"

#include <LoginViewModel.h>

#include <QCoreServiceDatabase.h>

#include <Define/CorvaneLoginErrorCode.h>
#include <Events/CoreFullInfoEvent.h>
#include <Requests/ServiceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <QSettings>
#include <QTemporaryDir>

#include <QtTest/QSignalSpy>

#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

namespace {

using namespace BridgeTest;
using CorvaneViewerDefine::CorvaneLoginErrorCode;

class StandInCore : public ::testing::Test
{
protected:
    StandInCore()
    {
        m_oldPublic = qgetenv("public");
        qputenv("public", m_dir.path().toUtf8());
        bridge = std::make_unique<QCoreServiceManager>(core);
        bridge->Start();
    }
    ~StandInCore() override
    {
        bridge->Stop();
        bridge.reset();
        qputenv("public", m_oldPublic);
    }

    void AnswerLogin(ErrorCode code, bool ldap)
    {
        core->SetAnswer("Login", [code, ldap](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<LoginResponse>();
            response->errorCode = code;
            response->isLdapUser = ldap;
            response->userID = "3f2e1d0c-b9a8-4776-8554-433221100ffe";
            return response;
        });
    }

    QVariant Stored(const QString& key) const
    {
        QSettings file(bridge->Settings()->filePath(), QSettings::IniFormat);
        return file.value(key);
    }

    void LoginAndWait(LoginViewModel& login, const QString& password, bool saveId, bool autoLogin)
    {
        QSignalSpy finished(&login, &LoginViewModel::loginFinished);
        login.loginExecute(QStringLiteral("jdoe"), password, saveId, autoLogin);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPublic;
    std::shared_ptr<FakeCoreService> core = std::make_shared<FakeCoreService>();
    std::unique_ptr<QCoreServiceManager> bridge;
};

TEST_F(StandInCore, DirectoryAccountsKeepTheirPasswordOutOfTheFile)
{
    AnswerLogin(ErrorCode::Success, true);
    LoginViewModel login(bridge.get());
    LoginAndWait(login, QStringLiteral("Directory!pw1"), false, true);
    // The directory needs the typed password: no digest is made of it ...
    EXPECT_EQ(login.password(), QStringLiteral("Directory!pw1"));
    EXPECT_FALSE(login.hashPassword());
    // ... and it is never stored, so there is no automatic login for it.
    EXPECT_EQ(Stored("Login/ID").toString(), QStringLiteral("jdoe"));
    EXPECT_TRUE(Stored("Login/Password").toByteArray().isEmpty());
    EXPECT_FALSE(Stored("Login/HashPassword").toBool());
    EXPECT_FALSE(Stored("Login/AutoLogin").toBool());
    EXPECT_TRUE(Stored("Login/SavePassword").toBool()); // the id is offered next time
}

TEST_F(StandInCore, DirectoryBindFailureHasItsOwnMessage)
{
    const std::pair<ErrorCode, int> cases[] = {
        {ErrorCode::LdapFailed, CorvaneLoginErrorCode::LdapConnectionFailed},
        {ErrorCode::AuthenticationFailed, CorvaneLoginErrorCode::InvalidIdOrPassword},
        {ErrorCode::InvalidRequest, CorvaneLoginErrorCode::InvalidIdOrPassword},
    };
    for (const auto& [code, expected] : cases) {
        AnswerLogin(code, true);
        LoginViewModel login(bridge.get());
        QSignalSpy errors(&login, &LoginViewModel::openErrorMessageDialog);
        LoginAndWait(login, QStringLiteral("Directory!pw1"), false, false);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toInt(), expected);
        EXPECT_EQ(errors.at(0).at(1).toInt(), 0);
    }
}

TEST_F(StandInCore, ExpiredDevicePasswordsBecomeSystemLogEntries)
{
    // Three devices after login: connected and able to tell, connected but
    // unable, and able but offline; only the first is asked.
    auto full = std::make_shared<FullInfoEvent>();
    const std::tuple<const char*, bool, int> devices[] = {{"dev-a", true, 4}, {"dev-b", false, 5}, {"dev-c", true, 1}};
    for (const auto& [id, supports, status] : devices) {
        Corvane::Core::Device device;
        device.deviceID = id;
        device.modelName = "NVR-16";
        device.capability.supportPasswordExpiry = supports;
        full->devices[id] = device;
        DeviceStatus deviceStatus;
        deviceStatus.deviceID = id;
        deviceStatus.status = status;
        full->devicesStatus[id] = deviceStatus;
    }
    // The cache holds them as the first event after a login leaves them.
    bridge->onCoreServiceEvent(full);
    ASSERT_TRUE(WaitFor([&] { return bridge->DB()->GetDevices().size() == 3; }));
    core->SetAnswer("DeviceGetPasswordExpiry", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<DeviceGetPasswordExpiryResponse>();
        response->passwordExpired = true;
        response->defaultExpiryDurationSettingInMonths = 3;
        return response;
    });
    AnswerLogin(ErrorCode::Success, false);
    LoginViewModel login(bridge.get());
    LoginAndWait(login, QStringLiteral("Local!pw1"), false, false);

    std::vector<std::shared_ptr<AddLogRequest>> logs;
    ASSERT_TRUE(WaitFor([&] {
        logs.clear();
        for (const auto& call : core->Calls())
            if (call.operation == "AddLog")
                logs.push_back(std::dynamic_pointer_cast<AddLogRequest>(call.request));
        return logs.size() == 1;
    }));
    std::vector<std::string> asked;
    for (const auto& call : core->Calls())
        if (call.operation == "DeviceGetPasswordExpiry")
            asked.push_back(std::dynamic_pointer_cast<DeviceRequestBase>(call.request)->deviceID);
    EXPECT_EQ(asked, (std::vector<std::string>{"dev-a"}));
    ASSERT_TRUE(logs[0]);
    ASSERT_EQ(logs[0]->eventLogs.size(), 1u);
    const EventLog& entry = logs[0]->eventLogs.front();
    EXPECT_EQ(entry.type, "SystemEvent.DevicePasswordExpiry");
    EXPECT_TRUE(entry.isDevice);
    EXPECT_EQ(entry.deviceID, "dev-a");
    EXPECT_GT(entry.serviceUtcTimeMsec, 0);
    EXPECT_FALSE(entry.isService || entry.isChannel || entry.isStart);
}

} // namespace

namespace {

TEST_F(StandInCore, ALoginStartsTheViewerUpdateCheck)
{
    CorvaneTest::UpdateServerStandIn server;
    server.put("Software/CorvaneViewer/UpgradeHistory.info", "1,9.99.99_20300101,CorvaneViewerSetup.exe\n");
    {
        QSettings file(bridge->Settings()->filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Update/UpdateServerURL"),
                      QString::fromStdString(server.baseUrl()) + QStringLiteral("Software/CorvaneViewer/"));
        file.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    }
    bridge->Settings()->loadSetting();
    bool announced = false;
    QObject::connect(bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, [&](QCoreServiceEventPtr event) {
        announced = announced || (event && event->eventData && event->eventData->EventTypeId() == 10041);
    });
    AnswerLogin(Corvane::ErrorCode::Success, false);
    LoginViewModel login(bridge.get());
    LoginAndWait(login, QStringLiteral("Local!pw1"), false, false);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return announced; }, std::chrono::seconds(15)));
    QString version;
    EXPECT_TRUE(bridge->getViewerUpdateStatus(version).toBool());
    EXPECT_EQ(version, QStringLiteral("9.99.99_20300101"));
}

} // namespace
