#pragma once

// The system's client of the maker's cloud account service. The core creates
// one, initialises it with the [cloud] settings and the stored cloud user,
// hands it to every device client and stops it at the end.
//
// It keeps one cloud user of the installation (created in the cloud on first
// need; the core stores it through the user-changed callback and gives it
// back at the next start) and does two jobs with it: the P2P information of
// a device (registering the device in the cloud first when it has no entry)
// and the deletion of removed devices' entries.
//
// All traffic runs on the service's own 16 workers through CloudHttps;
// callers never block. Account steps and deletions run one at a time on a
// strand, device steps on any worker. Every P2P request is answered exactly
// once: by its step, or with CloudRequestFailed when the service stops before
// the step answered, or at once (on the caller's thread) when it is asked
// after Stop. Without configured hosts nothing leaves the machine: every
// request fails with CloudRequestFailed.

#include "Cloud/CloudRecords.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {
class ThreadPool;
}

namespace Corvane::Library {

class CloudHttps;

struct CloudUser
{
    std::string cloudId;  // the installation's own account id (UUID text, 36 characters)
    std::string userName; // 32 lower-case hexadecimal digits when generated
    std::string password; // never logged
};

struct CloudP2PRequest
{
    std::string productP2PID;
    std::string deviceUser;
    std::string devicePassword; // never logged
};

// What the P2P relay connection needs to reach a device; empty on every error.
struct CloudP2PInfo
{
    std::string deviceId;
    std::string mqttHost;
    std::string mqttClientId;
    std::string mqttAuthId;
    std::string mqttAuthPw;     // never logged
    std::string turnUrl;
    std::string turnId;
    std::string turnCredential; // never logged
    std::string stunUrl;
    bool supportDtls = false;
};

enum class CloudErrorCode : int {
    Success = 0,
    CloudRequestFailed = 1,
    DeviceAuthenticationFailed = 2,
    TurnConfigFailed = 3,
    CreateUserFailed = 4,
    RegisterDeviceFailed = 5,
};

class CloudService : public std::enable_shared_from_this<CloudService>
{
public:
    using UserChangedCallback = std::function<void(const CloudUser&)>;
    using P2PInfoCallback = std::function<void(const CloudErrorCode&, const CloudP2PInfo&)>;
    using Settings = std::map<std::string, std::string>;

    static constexpr std::size_t WorkerCount = 16;
    static constexpr int CreateUserAttempts = 11;

    CloudService();
    virtual ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    // Stores the [cloud] settings, the stored user and the callback, then
    // starts the workers (running workers stay as they are).
    void Initialize(const Settings& cloudSettings, const CloudUser& user, UserChangedCallback onUserChanged);
    // Any settings object with a `cloud` map of texts (the core's
    // configuration), so this header needs none of the core's headers.
    template <class Config, class = decltype(std::declval<const Config&>().cloud)>
    void Initialize(const Config& config, const CloudUser& user, UserChangedCallback onUserChanged)
    {
        Initialize(config.cloud, user, std::move(onUserChanged));
    }
    // Stops and joins the workers; requests not answered yet, and every
    // request after this, are answered CloudRequestFailed.
    void Stop();

    // The service must be held by a shared pointer; one that is not answers
    // CloudRequestFailed at once.
    virtual void asyncGetP2PInfo(CloudP2PRequest request, P2PInfoCallback callback);
    virtual void asyncDeleteDevices(std::vector<std::string> productP2PIDs);

    CloudUser user() const;
    // The waits between user creations and before a registration (2 s);
    // tests shorten them.
    void setRetryDelay(std::chrono::milliseconds delay);

    static std::string makeMqttClientId(const std::string& userId);
    // The rId of a product P2P id: the characters after its six-character
    // product tag, letters and digits only; empty for a shorter id.
    static std::string productIdToMacAddress(const std::string& productP2PID);
    static bool findDeviceId(const std::string& rId, const CloudDeviceList& list, CloudP2PInfo& info, bool& dtls);
    static bool setIceServers(CloudP2PInfo& info, const CloudIceServerList& list);

protected:
    bool isStopped() const;

private:
    struct Config
    {
        CloudHosts hosts;
        std::string iotHubHost;
        bool useSTUN = true;
        bool useTURN = true;
        bool useNewCloudAPI = true;
    };

    void accountStep(uint64_t id, const CloudP2PRequest& request);
    void deviceStep(uint64_t id, const CloudUser& user, const CloudP2PRequest& request);
    void deleteStep(const std::vector<std::string>& productP2PIDs);
    bool createUser(CloudHttps& https);
    void answer(uint64_t id, CloudErrorCode code, const CloudP2PInfo& info = {});
    void notifyUserChanged();
    Config config() const;
    // Waits the retry delay; false when the service stopped meanwhile.
    bool pause();

    std::unique_ptr<ThreadPool> m_pool;
    struct Strand;
    std::unique_ptr<Strand> m_strand;

    mutable std::mutex m_mutex; // guards everything below but the sign-in
    std::condition_variable m_wake;
    UserChangedCallback m_onUserChanged;
    CloudUser m_user;
    Config m_config;
    bool m_stopped = false;
    std::chrono::milliseconds m_retryDelay{2000};
    uint64_t m_nextRequest = 1;
    std::map<uint64_t, P2PInfoCallback> m_pending;

    // The sign-in of the last successful token request of an account step.
    mutable std::mutex m_signInMutex;
    std::string m_accessToken;
    std::string m_userId;
    std::string m_iotHubToken;
};

} // namespace Corvane::Library
