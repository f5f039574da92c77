/*
 * Answers P2P requests in two chained steps and deletions in one. asyncGetP2PInfo files the
 * callback in m_pending under a number and posts accountStep to the strand; that signs in or
 * creates the cloud user, then posts deviceStep to the pool, which finds or registers the device,
 * adds the MQTT and TURN data and calls answer. The steps share the user and the sign-in under two
 * separate mutexes, and are queued with weak references, so waiting work does not keep the service
 * alive. Initialize supplies the hosts and starts the workers; Stop answers whatever is left in
 * m_pending.
 */
#include "CloudService.h"

#include "Cloud/CloudHttps.h"
#include "Log.h"
#include "ThreadPool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cctype>
#include <random>
#include <thread>

namespace Corvane::Library {

namespace {

constexpr const char* Tag = "[CloudService] ";
// Appended to every generated password so that it holds each kind of
// character the cloud's password rule asks for; '-' needs no encoding.
constexpr const char* PasswordSuffix = "Kq7-";

// The service whose step runs on this thread, so that a service released by
// its last step does not join the thread it runs on.
thread_local const CloudService* t_runningStep = nullptr;

// Declared before the step's strong reference, so the mark still stands when
// that reference is released.
struct StepMark
{
    // Called only once the weak reference has been locked; a step whose service is already gone
    // leaves the mark null.
    void set(const CloudService* service) { t_runningStep = service; }
    ~StepMark() { t_runningStep = nullptr; }
};

// Takes the client's result codes, which are not all plain HTTP statuses: deviceStep also compares
// one with 401002. Anything but 200 and 201 counts as failure here.
bool Succeeded(int status)
{
    return status == 200 || status == 201;
}

// "TRUE" and "True" give true; "1", "yes" or a value with a stray space give false, so such a text
// turns a switch off.
bool IsTrue(const std::string& value)
{
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true";
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string UuidText(bool withHyphens)
{
    // One generator per call: it is not safe to share between threads.
    boost::uuids::random_generator generate;
    // The text has 36 characters; without its four hyphens 32 remain.
    std::string text = boost::uuids::to_string(generate());
    if (!withHyphens)
        text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    return text;
}

// The MQTT host is not part of this check: with an empty iothuburl a request still runs and
// returns an empty mqttHost.
bool HostsConfigured(const CloudHosts& hosts)
{
    return !hosts.apiHost.empty() && !hosts.authHost.empty() && !hosts.turnHost.empty() && !hosts.port.empty();
}

} // namespace

// Defined here so that the header needs only a forward declaration and no Boost.Asio include.
struct CloudService::Strand
{
    explicit Strand(boost::asio::io_context& io)
        : strand(boost::asio::make_strand(io))
    {
    }
    boost::asio::strand<boost::asio::io_context::executor_type> strand;
};

// The strand is built on the pool's io_context, so m_pool must stay declared before m_strand in
// the class: members are initialised in declaration order.
CloudService::CloudService()
    : m_pool(std::make_unique<ThreadPool>(WorkerCount))
    , m_strand(std::make_unique<Strand>(m_pool->ioContext()))
{
    CLOG_DEBUG(Tag, "CloudService::CloudService()");
}

CloudService::~CloudService()
{
    // By now no strong reference is left, so steps still queued fail to lock their weak one and
    // return without touching this object. Requests still pending get their answer here, inside
    // the destructor.
    Stop();
    if (t_runningStep == this) {
        // Released by its own last step: the worker cannot join itself, so a
        // thread of its own stops the pool once this step has returned.
        std::thread([pool = std::move(m_pool)]() mutable { pool.reset(); }).detach();
    }
    CLOG_DEBUG(Tag, "CloudService::~CloudService()");
}

void CloudService::Initialize(const Settings& cloudSettings, const CloudUser& user, UserChangedCallback onUserChanged)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A missing key keeps the member's present value, such as port 443, while a key with an
        // empty text overwrites it. An empty port then makes HostsConfigured fail.
        auto take = [&cloudSettings](const char* key, std::string& member) {
            if (auto it = cloudSettings.find(key); it != cloudSettings.end())
                member = it->second;
        };
        auto flag = [&cloudSettings](const char* key, bool& member) {
            if (auto it = cloudSettings.find(key); it != cloudSettings.end())
                member = IsTrue(it->second);
        };
        take("iothuburl", m_config.iotHubHost);
        take("apiurl", m_config.hosts.apiHost);
        take("authurl", m_config.hosts.authHost);
        take("turnurl", m_config.hosts.turnHost);
        take("port", m_config.hosts.port);
        flag("useSTUN", m_config.useSTUN);
        flag("useTURN", m_config.useTURN);
        flag("useNewCloudAPI", m_config.useNewCloudAPI);
        m_user = user;
        m_onUserChanged = std::move(onUserChanged);
        // After Stop the settings and the user are still stored, but the workers are not started
        // again.
        if (m_stopped)
            return;
        CLOG_INFO(Tag, "Initialize :: apiurl={}, authurl={}, turnurl={}, port={}, cloudId={}",
                  m_config.hosts.apiHost, m_config.hosts.authHost, m_config.hosts.turnHost, m_config.hosts.port,
                  user.cloudId);
    }
    m_pool->start();
}

// The order matters: the flag is set first, so running steps can no longer answer; then waiting
// steps are woken and the workers joined; only then are the remaining callbacks taken and called.
// A second call returns at once, even while the first is still joining.
void CloudService::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
        // Set under the mutex that pause waits with, so a step about to wait cannot miss the
        // wake-up below.
        m_stopped = true;
    }
    CLOG_INFO(Tag, "Stop CloudService");
    m_wake.notify_all();
    // A callback or the last release can bring a step's own thread here, and that thread cannot
    // join itself. The pool then keeps running until the destructor deals with it.
    if (t_runningStep != this)
        m_pool->stop();
    // Requests whose step has not answered: their callers would wait for ever.
    std::map<uint64_t, P2PInfoCallback> pending;
    {
        // The map is swapped out so that the callbacks run without the lock; one that calls user()
        // or asks for another request would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        pending.swap(m_pending);
    }
    for (auto& [id, callback] : pending) {
        (void)id;
        callback(CloudErrorCode::CloudRequestFailed, CloudP2PInfo{});
    }
}

bool CloudService::isStopped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

CloudUser CloudService::user() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_user;
}

void CloudService::setRetryDelay(std::chrono::milliseconds delay)
{
    // Applies from the next pause on; a wait already running keeps the deadline it started with.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_retryDelay = delay;
}

// Returns a copy, so a step works with one consistent set of settings even if Initialize runs
// again meanwhile.
CloudService::Config CloudService::config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

// Blocks the worker it runs on, and in accountStep the strand as well, so later account steps and
// deletions wait too. The mutex is released during the wait, which lets Stop set the flag.
bool CloudService::pause()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, m_retryDelay, [this] { return m_stopped; });
    return !m_stopped;
}

// Finding and erasing the entry under one lock decides who answers: an id that is no longer in the
// map has had its answer and is ignored. The callback then runs on the calling worker without the
// lock. For any code but Success the caller gets a blank record, whatever the step had filled in.
void CloudService::answer(uint64_t id, CloudErrorCode code, const CloudP2PInfo& info)
{
    P2PInfoCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // While stopping, Stop answers every pending request itself.
        if (m_stopped)
            return;
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        callback = std::move(it->second);
        m_pending.erase(it);
    }
    if (code != CloudErrorCode::Success)
        callback(code, CloudP2PInfo{});
    else
        callback(code, info);
}

void CloudService::notifyUserChanged()
{
    // Callback and user are copied under the lock and used after it, so the receiver may call back
    // into the service.
    UserChangedCallback callback;
    CloudUser user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_onUserChanged;
        user = m_user;
    }
    if (callback)
        callback(user);
}

// ---- P2P information ----------------------------------------------------------

void CloudService::asyncGetP2PInfo(CloudP2PRequest request, P2PInfoCallback callback)
{
    // Empty when no shared pointer owns the service, which the expired() test below turns into a
    // refusal.
    std::weak_ptr<CloudService> weak = weak_from_this();
    // Zero means "not accepted"; accepted requests are numbered from 1. The callback is moved away
    // only on acceptance, so a refused request can still call it below.
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopped && !weak.expired()) {
            id = m_nextRequest++;
            // Filed before the step is posted, so Stop finds the request even if its step never
            // gets to run.
            m_pending.emplace(id, std::move(callback));
        }
    }
    if (id == 0) {
        CLOG_ERROR(Tag, "asyncGetP2PInfo :: the service has stopped, productP2PID={}", request.productP2PID);
        if (callback)
            callback(CloudErrorCode::CloudRequestFailed, CloudP2PInfo{});
        return;
    }
    boost::asio::post(m_strand->strand, [weak, id, request = std::move(request)] {
        StepMark mark;
        if (auto self = weak.lock()) {
            mark.set(self.get());
            self->accountStep(id, request);
        }
    });
}

// Running on the strand keeps two early requests from creating two users: with none stored, the
// first creates one, and the second then finds it and signs in. The step answers only on failure;
// otherwise deviceStep takes over the id.
void CloudService::accountStep(uint64_t id, const CloudP2PRequest& request)
{
    const Config settings = config();
    if (!HostsConfigured(settings.hosts)) {
        CLOG_ERROR(Tag, "asyncGetP2PInfo :: no cloud host is configured, productP2PID={}", request.productP2PID);
        answer(id, CloudErrorCode::CloudRequestFailed);
        return;
    }
    CloudHttps https(m_pool->ioContext(), settings.hosts);
    const CloudUser stored = user();
    if (!stored.userName.empty() && !stored.password.empty()) {
        CLOG_INFO(Tag, "Already exists a userName and password.");
        std::string accessToken, userId, iotHubToken;
        const int status = https.GetToken({stored.userName, stored.password}, accessToken, userId, iotHubToken);
        if (Succeeded(status)) {
            // The three values change together under their own mutex, so a device step on another
            // worker cannot read a mix of two sign-ins.
            std::lock_guard<std::mutex> lock(m_signInMutex);
            m_accessToken = accessToken;
            m_userId = userId;
            m_iotHubToken = iotHubToken;
        } else if (status == 404) {
            // Only 404 leads to a replacement user. Other failures, such as a server error, keep
            // the stored user and fail the request.
            if (!createUser(https)) {
                answer(id, CloudErrorCode::CreateUserFailed);
                return;
            }
            CLOG_INFO(Tag, "Created a user. case1");
            // Reported before the device step is posted, so the new user has been handed over for
            // storing even if that step fails.
            notifyUserChanged();
        } else {
            answer(id, CloudErrorCode::CloudRequestFailed);
            return;
        }
    } else {
        if (!createUser(https)) {
            answer(id, CloudErrorCode::CreateUserFailed);
            return;
        }
        CLOG_INFO(Tag, "Created a user. case2");
        notifyUserChanged();
    }
    // Posted to the pool instead of the strand, so a slow registration does not hold up other
    // account steps. The user goes along as a copy taken now.
    boost::asio::post(m_pool->ioContext(), [weak = weak_from_this(), id, user = user(), request] {
        StepMark mark;
        if (auto self = weak.lock()) {
            mark.set(self.get());
            self->deviceStep(id, user, request);
        }
    });
}

// Collects the whole answer in a local record and hands it out only at the end. The sign-in is
// copied from the members; a renewed one stays local to this step.
void CloudService::deviceStep(uint64_t id, const CloudUser& user, const CloudP2PRequest& request)
{
    const Config settings = config();
    CloudHttps https(m_pool->ioContext(), settings.hosts);
    const std::string rId = productIdToMacAddress(request.productP2PID);
    CloudP2PInfo info;
    info.mqttHost = settings.iotHubHost;
    std::string accessToken, userId;
    {
        std::lock_guard<std::mutex> lock(m_signInMutex);
        accessToken = m_accessToken;
        userId = m_userId;
        info.mqttAuthPw = m_iotHubToken;
    }
    auto signIn = [&] {
        return Succeeded(https.GetToken({user.userName, user.password}, accessToken, userId, info.mqttAuthPw));
    };
    // The shared sign-in can still be empty here, for instance after a first user has just been
    // created, since createUser requests no token. The step then signs in itself.
    if ((accessToken.empty() || userId.empty() || info.mqttAuthPw.empty()) && !signIn()) {
        answer(id, CloudErrorCode::CloudRequestFailed);
        return;
    }
    CloudDeviceList devices;
    if (!https.GetDevices(accessToken, rId, devices)) {
        answer(id, CloudErrorCode::CloudRequestFailed);
        return;
    }
    // The return value is not needed: a miss leaves info.deviceId empty, and that is what starts
    // the registration below.
    findDeviceId(rId, devices, info, info.supportDtls);
    CLOG_DEBUG(Tag, "CloudService::asyncGetP2PInfo p2pInfo.supportDtls={}", info.supportDtls);

    if (info.deviceId.empty()) {
        // No answer is given on this path, because Stop answers the requests still pending.
        if (!pause())
            return;
        const int result =
            https.RegisterDevice(accessToken, {rId, request.deviceUser, request.devicePassword}, info.deviceId);
        if (Succeeded(result)) {
            CloudDeviceList registered;
            // Signs in again before listing, which also renews userId and the MQTT password used
            // below. If the new list lacks the device, the id left by RegisterDevice stays and
            // supportDtls remains false.
            if (!signIn() || !https.GetDevices(accessToken, rId, registered)) {
                answer(id, CloudErrorCode::CloudRequestFailed);
                return;
            }
            findDeviceId(rId, registered, info, info.supportDtls);
        } else if (result == 401002) {
            // This one result is told apart from other registration failures so that the caller
            // can see that the device login was the cause.
            answer(id, CloudErrorCode::DeviceAuthenticationFailed);
            return;
        } else {
            answer(id, CloudErrorCode::RegisterDeviceFailed);
            return;
        }
    }

    info.mqttAuthId = userId;
    info.mqttClientId = makeMqttClientId(userId);
    // Both branches fill the same four fields, but only the older one, through setIceServers,
    // insists that none of them is empty.
    if (settings.useNewCloudAPI) {
        CloudTurnConfig turn;
        if (!https.GetTurnConfig2(accessToken, turn)) {
            answer(id, CloudErrorCode::TurnConfigFailed);
            return;
        }
        info.stunUrl = turn.stunAddress;
        info.turnUrl = turn.turnAddress;
        info.turnId = turn.turnUserName;
        info.turnCredential = turn.turnCredential;
    } else {
        CloudIceServerList servers;
        if (!https.GetTurnConfig(accessToken, servers) || !setIceServers(info, servers)) {
            answer(id, CloudErrorCode::TurnConfigFailed);
            return;
        }
    }
    // The switches act after the fetch, so a failed TURN request fails the whole request even with
    // both switched off.
    if (!settings.useSTUN) {
        info.stunUrl.clear();
        CLOG_DEBUG(Tag, "Reset STUN URL.");
    }
    if (!settings.useTURN) {
        info.turnUrl.clear();
        info.turnId.clear();
        info.turnCredential.clear();
        CLOG_DEBUG(Tag, "Reset TURN URL.");
    }
    answer(id, CloudErrorCode::Success, info);
}

// Each attempt uses a fresh name and password, so a refused name is not tried twice. The pause
// follows every failure, the last included: 11 failures at the default 2 s take at least 22 s.
// m_user changes only on success, and an existing cloudId is kept.
bool CloudService::createUser(CloudHttps& https)
{
    for (int attempt = 1; attempt <= CreateUserAttempts; ++attempt) {
        CLOG_INFO(Tag, "Try to create a user. count={}", attempt);
        const std::string userName = UuidText(false);
        // Ten hexadecimal digits and the four-character suffix make 14 characters.
        const std::string password = UuidText(false).substr(0, 10) + PasswordSuffix;
        if (https.CreateUser({userName, password})) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_user.userName = userName;
            m_user.password = password;
            if (m_user.cloudId.empty())
                m_user.cloudId = UuidText(true);
            return true;
        }
        if (!pause())
            return false;
    }
    return false;
}

// ---- Deletion -----------------------------------------------------------------

void CloudService::asyncDeleteDevices(std::vector<std::string> productP2PIDs)
{
    for (const auto& id : productP2PIDs)
        CLOG_INFO(Tag, "asyncDeleteDevices :: productP2PID={}", id);
    if (isStopped())
        return;
    // Uses the strand too, so a deletion queued behind an account step sees the user that step
    // created. There is no callback; failures are only logged.
    boost::asio::post(m_strand->strand, [weak = weak_from_this(), ids = std::move(productP2PIDs)] {
        StepMark mark;
        if (auto self = weak.lock()) {
            mark.set(self.get());
            self->deleteStep(ids);
        }
    });
}

// Signs in with tokens of its own and leaves the shared sign-in untouched. An empty id list ends
// the step early, so outdated entries are removed only along with a named device.
void CloudService::deleteStep(const std::vector<std::string>& productP2PIDs)
{
    const CloudUser stored = user();
    if (stored.userName.empty()) {
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : Corvane Cloud UserName not exists.");
        return;
    }
    if (productP2PIDs.empty()) {
        CLOG_DEBUG(Tag, "No exists productP2PID");
        return;
    }
    const Config settings = config();
    if (!HostsConfigured(settings.hosts)) {
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : no cloud host is configured.");
        return;
    }
    std::vector<std::string> rIds;
    rIds.reserve(productP2PIDs.size());
    for (const auto& id : productP2PIDs)
        rIds.push_back(productIdToMacAddress(id));

    CloudHttps https(m_pool->ioContext(), settings.hosts);
    std::string accessToken, userId, iotHubToken;
    if (!Succeeded(https.GetToken({stored.userName, stored.password}, accessToken, userId, iotHubToken))) {
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : Failed to get a token in Corvane Cloud.");
        return;
    }
    CloudDeviceList devices;
    if (!https.GetDevices(accessToken, "", devices)) {
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : Failed to get devices in Corvane Cloud.");
        return;
    }
    std::vector<std::string> chosen;
    for (const auto& device : devices.devices) {
        // Entries that are not the latest issue are deleted whichever device they belong to:
        // removing device A also clears an outdated entry of device B. Current entries go only
        // when their rId was asked for.
        if (!device.latestIssuedDeviceId) {
            CLOG_INFO(Tag, "Delete Device (latestIssuedDeviceId is false.) rId={}, deviceID={}", device.rId,
                      device.deviceId);
            chosen.push_back(device.deviceId);
            continue;
        }
        const bool removed = std::any_of(rIds.begin(), rIds.end(),
                                         [&device](const std::string& rId) { return EqualIgnoringCase(rId, device.rId); });
        if (removed) {
            CLOG_INFO(Tag, "Delete Device rId={}, deviceID={}", device.rId, device.deviceId);
            chosen.push_back(device.deviceId);
        }
    }
    if (chosen.empty()) {
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : No exists deviceIds in Corvane Cloud.");
        return;
    }
    if (!https.DeleteDevices(accessToken, chosen))
        CLOG_ERROR(Tag, "Failed to delete devices in Corvane Cloud : Failed to delete devices in Corvane Cloud.");
}

// ---- Helpers ------------------------------------------------------------------

std::string CloudService::makeMqttClientId(const std::string& userId)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937 engine(device());
    // The array has 37 bytes with its terminating zero, so 37 - 2 = 35 is the index of 'z' and the
    // terminator is never picked.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(alphabet)) - 2);
    // For the user id "u1" the result is "u1-t-" and eight random characters, 13 in all. MQTT
    // brokers drop an older connection when its client id is used again, hence the random tail.
    std::string id = userId + "-t-";
    for (int i = 0; i < 8; ++i)
        id += alphabet[pick(engine)];
    return id;
}

std::string CloudService::productIdToMacAddress(const std::string& productP2PID)
{
    // "ABCDEF00:1A:2B" gives "00:1A:2B" here and "001A2B" after the filter. The size test matters
    // because substr throws when the start lies beyond the end.
    const std::string rest = productP2PID.size() > 6 ? productP2PID.substr(6) : std::string();
    CLOG_INFO(Tag, "productId to macAddress. productP2PId = {}, macAddress = {}", productP2PID, rest);
    std::string rId;
    for (char c : rest) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            rId += c;
    }
    return rId;
}

// The first current entry with this rId wins. Without a match info and dtls stay as they were,
// which deviceStep relies on after a registration. "dtls" must match exactly, in lower case.
bool CloudService::findDeviceId(const std::string& rId, const CloudDeviceList& list, CloudP2PInfo& info, bool& dtls)
{
    for (const auto& device : list.devices) {
        if (!device.latestIssuedDeviceId || !EqualIgnoringCase(device.rId, rId))
            continue;
        info.deviceId = device.deviceId;
        dtls = std::find(device.encryption.begin(), device.encryption.end(), "dtls") != device.encryption.end();
        CLOG_INFO(Tag, "Successfully found DeviceID. id={} supportDtls={}", info.deviceId, dtls);
        return true;
    }
    CLOG_ERROR(Tag, "Not found a deviceID. rId={}", rId);
    return false;
}

// Takes at most one URL from each server entry, since both breaks leave the inner loop: an entry
// listing a TURN and then a STUN URL gives only the TURN one. A later entry overwrites an earlier
// one of the same kind.
bool CloudService::setIceServers(CloudP2PInfo& info, const CloudIceServerList& list)
{
    for (const auto& server : list.iceServers) {
        for (const auto& url : server.urls) {
            // Five is the length of "turn:" and "stun:", so a shorter text cannot hold either.
            if (url.size() < 5)
                continue;
            // Anything in front of the scheme is cut off. "turns:" does not contain "turn:", so
            // such a URL is passed over.
            if (auto at = url.find("turn:"); at != std::string::npos) {
                info.turnUrl = url.substr(at);
                info.turnId = server.username;
                info.turnCredential = server.credential;
                break;
            }
            if (auto at = url.find("stun:"); at != std::string::npos) {
                info.stunUrl = url.substr(at);
                break;
            }
        }
    }
    const std::pair<const std::string*, const char*> checks[] = {
        {&info.turnUrl, "Turn URL is empty."},
        {&info.turnId, "Turn ID is empty."},
        {&info.turnCredential, "Turn Credential is empty."},
        {&info.stunUrl, "Stun URL is empty."},
    };
    // Stops at the first empty field, so one log line names one gap. Fields already written stay
    // in info; deviceStep then answers with a blank record.
    for (const auto& [field, line] : checks) {
        if (field->empty()) {
            CLOG_ERROR(Tag, "{}", line);
            return false;
        }
    }
    return true;
}

} // namespace Corvane::Library
