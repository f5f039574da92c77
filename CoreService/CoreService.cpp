#include "CoreService.h"

#include "AlarmOutActionManager.h"
#include "DummyDevice.h"
#include "EmailManager.h"
#include "EventRuleEngine.h"
#include "LdapManager.h"
#include "LogManager.h"
#include "PTZLogManager.h"
#include "RemoteAccessSettings.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"
#include "discovery/DeviceDiscovery.h"
#include "discovery/DiscoveryTransport.h"
#include "discovery/IPv6DeviceDiscovery.h"
#include "discovery/InitPassword.h"
#include "discovery/IpSetting.h"

#include "MorvaxDeviceClient.h"
#include "Cloud/CloudService.h"

#include <Crypto/AesCipher.h>
#include <Http/DeviceCertificateCheck.h>
#include <Log.h>
#include <Statistics/StatisticsSettings.h>
#include <Utility/PathUtility.h>
#include <Utility/PrivateDataFiles.h>

#include <QCoreApplication>

#include <boost/asio/post.hpp>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace Corvane::Core {

namespace {

// An installation may keep its own cipher passphrase in a file of the data
// folder. The stored device, cloud and e-mail passwords are read and written
// under the process's default passphrase, and the management database's
// table objects key their ciphers when the database manager is made: so the
// file is read here, before that, and never later. Returns its argument.
const QString& withInstallationPassphrase(const QString& dataFolder)
{
    AesCipher::LoadDefaultPassphrase(dataFolder.isEmpty() ? GetAppDocumentsPath() : dataFolder);
    return dataFolder;
}

DatabaseManager::Options databaseOptions(const QString& dataFolder)
{
    DatabaseManager::Options options;
    options.dataDirectory = dataFolder;
    return options;
}

LogManagerOptions logManagerOptions(const QString& dataFolder)
{
    LogManagerOptions options;
    options.directory = dataFolder;
    return options;
}

} // namespace

CoreService::CoreService()
    : CoreService(CoreServiceOptions{})
{
}

CoreService::CoreService(CoreServiceOptions options)
    : m_deviceIoContextPool(std::make_shared<ThreadPool>(16))
    , m_streamIoContextPool(std::make_shared<ThreadPool>(16))
    , m_discoveryIoContextPool(std::make_shared<ThreadPool>(2))
    , m_commandContextPool(std::make_shared<ThreadPool>(4))
    , m_logContextPool(std::make_shared<ThreadPool>(2))
    , m_bookmarkMigrationTimerContext(std::make_shared<ThreadPool>(2))
    , m_logAutoRemoveTimerContext(std::make_shared<ThreadPool>(1))
    , m_alarmOutActionTimerContext(std::make_shared<ThreadPool>(1))
    , m_commandStrand(boost::asio::make_strand(m_commandContextPool->ioContext()))
    , m_deviceDiscovery(std::make_shared<DeviceDiscovery>(m_discoveryIoContextPool->ioContext()))
    , m_ipv6DeviceDiscovery(std::make_shared<IPv6DeviceDiscovery>(m_discoveryIoContextPool->ioContext()))
    // One socket on the reply port for the three: with a socket each, a
    // unicast answer reaches only the one bound last.
    , m_ipSetting(std::make_shared<IpSetting>(m_discoveryIoContextPool->ioContext(), DiscoveryTransport{},
                                              m_deviceDiscovery->Receiver()))
    , m_initPassword(std::make_shared<InitPassword>(m_discoveryIoContextPool->ioContext(), DiscoveryTransport{},
                                                    m_deviceDiscovery->Receiver()))
    , m_databaseManager(
          std::make_shared<DatabaseManager>(databaseOptions(withInstallationPassphrase(options.dataFolder))))
    , m_logManager(std::make_shared<LogManager>(m_logContextPool->ioContext(), logManagerOptions(options.dataFolder)))
    , m_eventRuleManager(std::make_shared<EventRuleManager>(ScheduleCacheLookup(m_databaseManager->GetEventSchedules())))
    , m_ptzLogManager(std::make_shared<PTZLogManager>(m_logManager, m_logContextPool->ioContext()))
    , m_alarmOutActionManager(std::make_shared<AlarmOutActionManager>())
    , m_ldapManager(std::make_shared<LdapManager>(m_databaseManager.get()))
    , m_cloudService(std::make_shared<Library::CloudService>())
    , m_dummyDevice(std::make_shared<Corvane::Device::DummyDevice>(m_commandContextPool->ioContext(), std::string()))
    , m_userSession(std::make_shared<UserSession>(m_databaseManager, m_logManager))
    , m_bookmarkMigrationTimer(m_bookmarkMigrationTimerContext->ioContext())
    , m_logAutoRemoveTimer(m_logAutoRemoveTimerContext->ioContext())
    , m_alarmOutActionTimer(m_alarmOutActionTimerContext->ioContext())
{
    m_timings = options.timings;
    m_dataFolder = options.dataFolder;
    CLOG_INFO(LogTag::Service, "Create a new CoreService instance");
}

CoreService::~CoreService()
{
    CLOG_INFO(LogTag::Service, "Destroy a CoreService instance");
    // A drain posted while the core was still held is bound weakly to it
    // and will do nothing: Stop's jobs post a drain of their own.
    m_eventInbox.ForgetScheduledDrain();
    if (IsRunning())
        Stop();
    // Every pool is stopped by now, so no handler can touch a timer while
    // it is cancelled.
    cancelTimer(m_bookmarkMigrationTimer);
    cancelTimer(m_logAutoRemoveTimer);
    cancelTimer(m_alarmOutActionTimer);
    // The members go in reverse declaration order: the clients and managers
    // before the pools whose io_contexts they use.
}

void CoreService::Start()
{
    CLOG_INFO(LogTag::Service, "<==============START CORE SERVICE=============>");
    CLOG_INFO(LogTag::Service,
              "Start to CoreService, check thread count:: app_name={}, device_io={}, streamming_io={}, "
              "command_io={}, discovery_io={}",
              QCoreApplication::applicationName().toStdString(), m_deviceIoContextPool->threadCount(),
              m_streamIoContextPool->threadCount(), m_commandContextPool->threadCount(),
              m_discoveryIoContextPool->threadCount());

    // The log pool waits until the management database is open.
    m_deviceIoContextPool->start();
    m_streamIoContextPool->start();
    m_discoveryIoContextPool->start();
    m_commandContextPool->start();
    m_bookmarkMigrationTimerContext->start();
    m_logAutoRemoveTimerContext->start();
    m_alarmOutActionTimerContext->start();

    if (m_dataFolder.isEmpty())
        m_dataFolder = GetAppDocumentsPath();
    // Owner-only (0700) when this start makes it; its files follow.
    PrivateDataFiles::MakeFolder(m_dataFolder);
    m_config.Read(m_dataFolder);
    ApplyRemoteAccessSettings(m_config.remoteAccess);
    ::Corvane::StatisticsSettings::SetCurrent(::Corvane::StatisticsSettings::FromTable(m_config.statistics));

    if (!m_databaseManager->Open())
        CLOG_ERROR(LogTag::Service, "Failed to open a management database.");

    m_logContextPool->start();
    if (!m_logManager->OpenDatabase())
        CLOG_ERROR(LogTag::Service, "Failed to open a log database.");

    m_ptzLogManager->Start();

    const std::string programFolder = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
    CLOG_INFO(LogTag::Service, "Login to CoreService--- defaultPath:{}", programFolder);
    DeviceCertificate& certificates = DeviceCertificate::Instance();
    certificates.SetRootCAPaths({programFolder + "/RootCA/JZB_rootca.crt", programFolder + "/RootCA/JZB_rootca_2.crt",
                                 programFolder + "/RootCA/JZB_rootca_3.crt"});
    certificates.CheckRootCA();

    if (EmailManager* email = EmailManager::Instance()) {
        // A rule mail that cannot be sent leaves a system-log row with its
        // reason.
        const std::weak_ptr<LogManager> logs = m_logManager;
        email->SetFailureHandler([logs](const std::shared_ptr<EventLog>& entry) {
            if (const auto manager = logs.lock())
                manager->AddSystemLog(entry);
        });
        email->Start();
    }

    SetAlertAlarmAction();
    SetAlarmOutputAction();
    SetEventLogAction();
    SetLayoutChangeAction();
    SetEmailAction();

    m_eventRuleManager->SetEventRules(m_databaseManager->GetEventRules());

    const CloudInformation& cloud = m_databaseManager->GetCloudInformation();
    m_cloudService->Initialize(
        m_config, Library::CloudUser{cloud.cloudID, cloud.userName, cloud.password},
        weak_callback(shared_from_this(), [this](const Library::CloudUser& user) {
            // Called on the cloud service's own thread: the database is
            // written on the command strand only.
            CLOG_DEBUG(LogTag::Service, "Changed User Inforation of Cloud");
            CloudInformation changed{user.cloudId, user.userName, user.password};
            postToCommandStrand([this, changed] { OnCloudUserChanged(changed); });
        }));

    const int relayLogLevel = m_config.logLevel;
    Corvane::Device::MorvaxDeviceClient::SetP2PLogLevel(
        static_cast<unsigned>(relayLogLevel), weak_callback(shared_from_this(), [relayLogLevel](char* text) {
            if (relayLogLevel != 0 && text)
                CLOG_DEBUG(LogTag::Service, "[EASYCONNECTION] ---- {}", text);
        }));

    restartLogAutoRemoveTimer();
    restartAlarmOutActionTimer();
    connectAllDevices();
    restartBookmarkMigrationTimer();

    CLOG_DEBUG(LogTag::Service, "CoreService has been started successfully");
}

void CoreService::Stop()
{
    CLOG_INFO(LogTag::Service, "Stop CoreService");

    m_ptzLogManager->Stop();
    CLOG_INFO(LogTag::Service, "Stopped PTZLogManager");

    // The session and the timers are touched on the strand only, so that a
    // request or timer step running at this moment does not race with us.
    runOnCommandStrandAndWait([this] {
        m_userSession->Logout();
        CLOG_INFO(LogTag::Service, "LogOut Usersession");
        cancelTimer(m_bookmarkMigrationTimer);
        CLOG_INFO(LogTag::Service, "Canceled bookmarkMigrationTimer");
        cancelTimer(m_logAutoRemoveTimer);
        CLOG_INFO(LogTag::Service, "Canceled logAutoRemoveTimer");
        cancelTimer(m_alarmOutActionTimer);
        CLOG_INFO(LogTag::Service, "Canceled alarmoutActionTimer");
        // Outputs that a timed rule action still holds on are switched off
        // while their devices are still here: the requests are queued on
        // the strand ahead of the release of the clients.
        switchOffTimedAlarmOutputs();
    });

    m_logManager->Close();
    CLOG_INFO(LogTag::Service, "Closed m_logManager");
    m_logContextPool->stop();
    CLOG_INFO(LogTag::Service, "Closed m_logContextPool");

    // Request handlers add and remove device clients on the strand; walking
    // the map there keeps them out until it is cleared.
    runOnCommandStrandAndWait([this] { releaseDevicesOnStrand(); });

    m_deviceIoContextPool->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_deviceIoContextPool");
    m_streamIoContextPool->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_streamIoContextPool");
    m_discoveryIoContextPool->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_discoveryIoContextPool");
    m_commandContextPool->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_commandContextPool");
    m_bookmarkMigrationTimerContext->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_bookmarkMigrationTimerContext");
    m_logAutoRemoveTimerContext->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_logAutoRemoveTimerContext");
    m_alarmOutActionTimerContext->stop();
    CLOG_INFO(LogTag::Service, "Stoped m_alarmOutActionTimerContext");

    m_databaseManager->Close();
    CLOG_INFO(LogTag::Service, "Closed m_databaseManager");

    m_cloudService->Stop();
    CLOG_DEBUG(LogTag::Service, "CoreService has stopped successfully");
    CLOG_INFO(LogTag::Service, "<------------------STOP CORE SERVICE------------------->");
}

bool CoreService::IsRunning()
{
    return m_commandContextPool->running();
}

void CoreService::SetZ4SipDaemonPort(std::uint16_t port)
{
    m_z4SipDaemonPort.store(port);
}

void CoreService::SetLdapCaCertificatesFile(const std::string& path)
{
    // The manager guards the file name itself; the next connection reads it.
    if (m_ldapManager)
        m_ldapManager->SetCaCertificatesFile(path);
}

std::string CoreService::LdapCaCertificatesFile() const
{
    return m_ldapManager ? m_ldapManager->CaCertificatesFile() : std::string();
}

void CoreService::SetEventObserverForTest(EventObserver observer)
{
    m_eventObserver = std::move(observer);
}

void CoreService::SetEventHandledObserverForTest(EventObserver observer)
{
    m_eventHandledObserver = std::move(observer);
}

void CoreService::runOnCommandStrandAndWait(const std::function<void()>& job)
{
    // Without running workers nothing else can be on the strand, and on the
    // strand itself waiting would never end.
    if (!m_commandContextPool->running() || m_commandStrand.running_in_this_thread()) {
        job();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // Through the event inbox, which keeps jobs and events in call order.
    m_eventInbox.PushJob(
        [&job, &done] {
            try {
                job();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        },
        [this] { postDrain(DrainFor::Job); });
    finished.get();
}

void CoreService::releaseDevicesOnStrand()
{
    for (auto& entry : m_devices) {
        if (entry.second)
            entry.second->Release();
    }

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool allReleased = true;
        for (auto& entry : m_devices) {
            if (entry.second && !entry.second->IsReleased()) {
                allReleased = false;
                std::this_thread::sleep_for(m_timings.deviceReleasePoll);
                break;
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > m_timings.deviceReleaseWait) {
            // Started seconds, as the wait is told in whole seconds.
            const auto elapsedMsec = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
            CLOG_INFO(LogTag::Service, "Waiting Time exceeded in all device release. Elapsed Time Sec({})",
                      (elapsedMsec + 999) / 1000);
            break;
        }
        if (allReleased)
            break;
    }

    if (EmailManager* email = EmailManager::Instance()) {
        email->Stop();
        email->SetFailureHandler({});
    }
    CLOG_INFO(LogTag::Service, "Released m_devices");

    m_devices.clear();
    CLOG_INFO(LogTag::Service, "Cleared m_devices");
}

void CoreService::cancelTimer(boost::asio::steady_timer& timer)
{
    try {
        timer.cancel();
    } catch (const std::exception& e) {
        CLOG_ERROR(LogTag::Service, "Timer cancel failed: {}", e.what());
    }
}

} // namespace Corvane::Core
