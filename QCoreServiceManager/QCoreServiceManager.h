#pragma once

#include "QCoreServiceDatabaseTypes.h"
#include "QCoreServiceEvent.h"
#include "QCoreServiceReply.h"

#include <Interfaces/ICoreService.h>
#include <Records/Statistics.h>
#include <SignatureVerifier/SignatureVerifyEvent.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

class CoreEventSettings;
class QCoreServiceDatabase;
class QCoreServiceRequestor;
class QDeviceUpdateManager;
class QUpdateManager;

namespace Corvane {
class QLocalSettings;
class SignatureVerifier;
}
namespace Corvane::Core {
class EmailManager;
}

// The one road from the Qt side to the core service. It owns the
// process-wide core, stamps the login id into every request, and delivers
// each answer as a QCoreServiceReplyPtr into the thread of the object that
// asked, through a queued call that is dropped when that object is gone first.
// Core events reach the screens through coreServiceEventTriggered, which
// the bridge emits on its own (GUI) thread only, in the order the events
// came: the screens connect to it there, directly, so an event never waits
// in a queue for a screen that may go first.
//
// Threads: made, used and released on the GUI thread; the core answers and
// delivers events on its own threads. The bridge has no thread of its own.
class QCoreServiceManager : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QCoreServiceReplyPtr&)>;

    // The process-wide bridge, made on the first call with the real core.
    // Null after Release: a released bridge is never made again.
    static QCoreServiceManager* Instance();
    static void Release();

    // A bridge over the real core service (not started yet).
    QCoreServiceManager();
    // A bridge over the given core (tests give a stand-in).
    explicit QCoreServiceManager(std::shared_ptr<Corvane::Core::ICoreService> core);
    ~QCoreServiceManager() override;

    // The object cache: the GUI's copy of the core's objects, kept current
    // by the core's events before the screens hear of them.
    QPointer<QCoreServiceDatabase> DB() const;
    // Makes the object cache the e-mail sender's source of settings, users
    // and device names (the sender keeps the cache alive while it reads).
    void InstallEmailDataSource(Corvane::Core::EmailManager& manager) const;

    // The viewer's local settings ("viewer_settings.ini" in the data
    // folder): made with the bridge, loaded by the start-up code.
    QPointer<Corvane::QLocalSettings> Settings() const;
    // Hands event delivery a fresh copy of the local settings it reads;
    // runs on every change the settings announce (eventSettingsChanged).
    void ApplyLocalEventSettings();

    // What event delivery reads of the local settings; none: nothing is
    // filtered and bookmarks are fetched.
    void SetEventSettings(std::shared_ptr<const CoreEventSettings> settings);

    // Opens the databases and starts the core's pools / stops them all.
    void Start();
    void Stop();
    // The program's one checker of exported files' signatures, made with the
    // bridge and stopped with the core; its results reach the screens as
    // UpdateVerifyResultEvent through coreServiceEventTriggered.
    Corvane::SignatureVerifier* Verifier() const { return m_verifier; }

    // The update checkers, children of the bridge: the viewer's (started by
    // the login) and the device firmware table's.
    QUpdateManager* ViewerUpdateManager() const;
    QDeviceUpdateManager* DeviceUpdateManager() const;
    // Forwarders to the checkers; each does nothing, or answers its default,
    // when the checker is gone.
    // Blocking fetch of the firmware table; on the GUI thread.
    void getUpdateFwInfoFile();
    // The same from any thread, with the address read on the GUI thread
    // beforehand (deviceUpdateSourceValid false: nothing is fetched).
    void getUpdateFwInfoFile(const QString& serverUrl, const QString& caFile, bool deviceUpdateSourceValid);
    // (model code, firmware file name); "-", "-" when unknown.
    std::pair<QString, QString> getLatestFirmwareInfo(const QString& modelName) const;
    // 1 newer firmware listed, 0 not, -1 unknown.
    int checkLatestVersion(const QString& modelName, const QString& currentVersion) const;
    void getViewerUpdateInfo(QString& fileName, QString& url) const;
    QVariant getViewerUpdateStatus(QString& latestVersion) const;

    // Seconds since the epoch at Start; 0 before.
    std::int32_t StartTime() const { return m_startTime; }

    // Usage statistics, at exit with the user's consent. updateStatistics
    // folds this run's counters into the cached record and sends it to the
    // core (without waiting for the answer); getStatisticsJson gives the
    // anonymous summary and sets `storageId` to the machine's pseudonym
    // (empty result and `storageId` untouched without the object cache).
    void updateStatistics();
    QByteArray getStatisticsJson(QString& storageId) const;
    // The stored record after a run from `start` to `now` (seconds since the
    // epoch) with the run's media-open counters. Sums are taken in 64 bits
    // and stored clamped to the record's 32-bit range.
    static Corvane::Core::Statistics FoldRun(const Corvane::Core::Statistics& stored,
                                             const SessionStatistics& session, std::int64_t start,
                                             std::int64_t now);
    // The keyed pseudonym of a machine or device id: lower-case hexadecimal
    // of its cipher text under the statistics passphrase. Equal in every run.
    static QString Pseudonym(const QString& value, const QString& passphrase);
    // The reported name of a device's connected type.
    static QString ConnectedTypeName(std::int32_t connectedType);

    // Sends a request to one core operation and calls `callback` with the
    // answer in `receiver`'s thread; never when `receiver` is destroyed
    // first. An empty callback sends the request and drops the answer.
    template <class Service, class Request, class Given>
    void RequestToCoreService(void (Service::*operation)(const std::shared_ptr<Request>&,
                                                         const Corvane::ResponseHandler&),
                              QObject* receiver, const std::shared_ptr<Given>& request, Callback callback = {})
    {
        static_assert(std::is_base_of<Service, Corvane::Core::ICoreService>::value,
                      "an operation of the core service");
        static_assert(std::is_base_of<Request, Given>::value, "the operation's request type");
        if (IsReleased() || !request || !m_core)
            return;
        request->userName = LoginID();
        const std::shared_ptr<Corvane::Core::ICoreService> core = m_core;
        Service& service = *core;
        (service.*operation)(request, ResponseHandlerFor(MakeRequestor(receiver, std::move(callback))));
    }

    // The same road for a caller that holds the core operation as a call
    // rather than as a member pointer (the media framework's link to the
    // core): stamps the login id into `request`, runs `call` against the
    // core and answers as RequestToCoreService does.
    using CoreCall = std::function<void(Corvane::Core::ICoreService& core, const Corvane::ResponseHandler& handler)>;
    void RequestToCoreServiceBy(const CoreCall& call, QObject* receiver,
                                const std::shared_ptr<Corvane::RequestBase>& request, Callback callback = {});

    // Logs in to the core; on success the core's event service is started
    // after the callback's answer was queued. `password` is the stored digest
    // when hashPassword is set.
    void Login(const QString& id, const QString& password, bool hashPassword, QObject* receiver, Callback callback);
    void Logout();
    // The id of the last Login call (empty before any), stamped into requests.
    std::string LoginID() const;

    // A new random identifier: 36 lower-case characters, no braces.
    static QString newUuid();
    static std::string newUuidStd();
    // "viewer_settings.ini" in the program's data folder.
    static QString SettingsFilePath();

    // The event handler given to the core; runs on a core thread. Updates
    // the cache, filters, emits, then starts the follow-ups some events need.
    void onCoreServiceEvent(const std::shared_ptr<Corvane::EventBase>& event);
    // False for a panel notification the user switched off.
    bool isNotifiable(const QCoreServiceEventPtr& event) const;
    // Asks a connected device for all its bookmarks when bookmarks are on,
    // the login role may play back and the device has channels; the answer
    // updates the cache and is announced as bookmark events (GUI thread).
    void deviceGetAllBookmark(std::string deviceId);

signals:
    // Emitted on the bridge's thread only.
    void coreServiceEventTriggered(QCoreServiceEventPtr event);

private slots:
    // A finished signature check, in the bridge's thread.
    void onSignatureVerified(Corvane::SignatureVerifyEventPtr event);

private:
    // The bridge as the core's handlers see it: cleared (under its lock)
    // when the bridge goes, so a late answer or event never reaches freed
    // memory. Recursive: a core may answer or deliver an event from inside
    // a call the bridge makes while handling one.
    struct Lifeline
    {
        std::recursive_mutex mutex;
        QCoreServiceManager* bridge = nullptr;
    };

    static bool IsReleased();
    static QSharedPointer<QCoreServiceRequestor> MakeRequestor(QObject* receiver, Callback callback);
    static Corvane::ResponseHandler ResponseHandlerFor(QSharedPointer<QCoreServiceRequestor> requestor);
    static void CompleteRequest(const QSharedPointer<QCoreServiceRequestor>& requestor,
                                const std::shared_ptr<Corvane::ResponseBase>& response);
    void OnLoginResponse(const QSharedPointer<QCoreServiceRequestor>& requestor,
                         const std::shared_ptr<Corvane::ResponseBase>& response);
    std::shared_ptr<const CoreEventSettings> EventSettings() const;
    void Emit(std::shared_ptr<Corvane::EventBase> event);
    // Queues `event` to the bridge, which announces it on its thread.
    void Deliver(QCoreServiceEventPtr event);
    void FollowUp(const Corvane::EventBase& event);
    void AnnounceRemovedDeviceBookmarks(const std::string& deviceId);
    // `readAt`: the cache's bookmark revision of the device when it was asked.
    void onDeviceGetAllBookmarkReply(const std::string& deviceId, std::uint64_t readAt,
                                     const QCoreServiceReplyPtr& reply);

    // Shared, not a Qt child: the e-mail sender may hold it past the bridge.
    QSharedPointer<QCoreServiceDatabase> m_cache;
    std::shared_ptr<Corvane::Core::ICoreService> m_core;
    std::shared_ptr<Lifeline> m_lifeline;
    QPointer<Corvane::QLocalSettings> m_settings;
    // Written by Login on the GUI thread, read by requests made on core
    // threads too. The password is not kept: only the login request holds it.
    mutable std::mutex m_loginMutex;
    std::string m_loginID;
    mutable std::mutex m_settingsMutex;
    std::shared_ptr<const CoreEventSettings> m_eventSettings;
    std::int32_t m_startTime = 0;
    Corvane::SignatureVerifier* m_verifier = nullptr; // a child of the bridge
    QPointer<QUpdateManager> m_viewerUpdateManager;        // a child of the bridge
    QPointer<QDeviceUpdateManager> m_deviceUpdateManager;  // a child of the bridge
};
