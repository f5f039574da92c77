#pragma once

// The maker's cloud account service as the core and the device clients see
// it: the core creates one, initialises it with the [cloud] settings and the
// stored cloud account, hands it to every device client and stops it at the
// end; a device client asks it for the P2P information of a device.
//
// This build has no cloud library: the service here answers from a script
// (setP2PInfoScript) that tests install. Without a script every P2P lookup
// fails with ConnectFailed, so a device registered for P2P fails its P2P
// attempt cleanly instead of hanging.
//
// Answers come on the service's own pool, never on the caller's thread
// while the service runs; a lookup made after Stop is answered at once on
// the caller's thread with ConnectFailed, so no caller waits for ever.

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

namespace Corvane::Core {

// The cloud account of the installation, as the service reports a change
// of it (the database keeps it as CloudInformation).
struct CloudUser
{
    std::string cloudID;
    std::string userName;
    std::string password;
};

// What the cloud tells about one device for a P2P link.
struct CloudP2PInfo
{
    std::string deviceID;
    std::string mqttHost;
    std::string clientID;
    std::string authID;
    std::string authPassword;
    std::string turnUrl;
    std::string turnID;
    std::string turnCredential;
    std::string stunUrl;
    bool dtlsSupported = false;
};

// Result of a cloud lookup. The device connection maps the failure kinds to
// its own error codes.
enum class CloudErrorCode : int32_t {
    Success = 0,
    ConnectFailed = 1,     // the cloud could not be reached
    Unauthorized = 2,      // the device's user or password was refused
    P2PInfoFailed = 3,     // the cloud holds no P2P information for the device
    AddUserFailed = 4,     // the user could not be added to the cloud account
    AddDeviceFailed = 5,   // the device could not be added to the cloud account
};

struct CloudP2PInfoRequest
{
    std::string productP2PID;
    std::string user;
    std::string password; // never logged
};

class CloudService
{
public:
    using UserChangedHandler = std::function<void(const CloudUser&)>;
    using P2PInfoHandler = std::function<void(CloudErrorCode&, CloudP2PInfo&)>;
    // A scripted cloud: returns the answer for one lookup. Runs on the
    // service's pool.
    using P2PInfoScript = std::function<std::pair<CloudErrorCode, CloudP2PInfo>(const CloudP2PInfoRequest&)>;

    CloudService();
    ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    // Sets the service up for the account. cloudSettings are the texts of
    // the [cloud] section (endpoints, port, switches); onUserChanged is
    // called on the service's pool when the account's user data changes.
    void Initialize(const std::map<std::string, std::string>& cloudSettings, const CloudUser& user,
                    UserChangedHandler onUserChanged);
    // Any settings object with a `cloud` map of texts (the core's
    // configuration), so this header needs none of the core's headers.
    template <class Config, class = decltype(std::declval<const Config&>().cloud)>
    void Initialize(const Config& config, const CloudUser& user, UserChangedHandler onUserChanged)
    {
        Initialize(config.cloud, user, std::move(onUserChanged));
    }
    // Stops the service's pool; later lookups fail at once.
    void Stop();

    // Queues the lookup of a device's P2P information; the handler is
    // called exactly once.
    void asyncGetP2PInfo(const CloudP2PInfoRequest& request, P2PInfoHandler handler);
    // Queues the removal of the devices from the cloud account.
    void asyncDeleteDevices(const std::vector<std::string>& productP2PIDs);

    void setP2PInfoScript(P2PInfoScript script);
    bool isInitialized() const;
    std::string setting(const std::string& key) const;
    CloudUser user() const;

private:
    void answer(const CloudP2PInfoRequest& request, const P2PInfoHandler& handler);

    mutable std::mutex m_mutex;
    std::unique_ptr<ThreadPool> m_pool;
    bool m_stopped = false;
    bool m_initialized = false;
    std::map<std::string, std::string> m_settings;
    CloudUser m_user;
    UserChangedHandler m_onUserChanged;
    P2PInfoScript m_script;
};

} // namespace Corvane::Core
