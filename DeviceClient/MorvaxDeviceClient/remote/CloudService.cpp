/*
 * Answers P2P lookups for device clients from an installable script run on a small worker pool.
 * While the service runs, asyncGetP2PInfo posts the request to the pool, where answer runs the
 * script and hands its result to the handler; after Stop the handler is called at once with
 * ConnectFailed. One mutex guards the settings, the account, the script and the stop flag, and it
 * is held neither while the script or a handler runs nor while the pool is joined.
 */
#include "CloudService.h"

#include "Log.h"
#include "ThreadPool.h"

#include <boost/asio/post.hpp>

namespace Corvane::Core {

namespace {
constexpr const char* Tag = "[CLOUD] ";
// The real service runs sixteen threads for its REST and message-hub work;
// a scripted one needs only enough that a slow answer does not hold others.
constexpr std::size_t PoolThreads = 2;
} // namespace

// The pool runs from construction on, so a lookup is accepted even before Initialize has been
// called.
CloudService::CloudService()
    : m_pool(std::make_unique<ThreadPool>(PoolThreads))
{
    m_pool->start();
    CLOG_DEBUG(Tag, "Create CloudService");
}

CloudService::~CloudService()
{
    Stop();
    CLOG_DEBUG(Tag, "Destroy CloudService");
}

void CloudService::Initialize(const std::map<std::string, std::string>& cloudSettings, const CloudUser& user,
                              UserChangedHandler onUserChanged)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = cloudSettings;
    m_user = user;
    m_onUserChanged = std::move(onUserChanged);
    m_initialized = true;
    // No cloud library here: the account is only remembered.
    CLOG_INFO(Tag, "Initialize CloudService :: apiurl={}, port={}, cloudID={}, userName={}",
              cloudSettings.count("apiurl") ? cloudSettings.at("apiurl") : std::string(),
              cloudSettings.count("port") ? cloudSettings.at("port") : std::string(), user.cloudID, user.userName);
}

void CloudService::Stop()
{
    {
        // The lock covers the flag alone: a worker inside answer takes the same mutex, so joining
        // the pool with it held could deadlock. A second call, such as the destructor's after an
        // explicit Stop, returns here.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    CLOG_INFO(Tag, "Stop CloudService");
    // Joins the workers: queued lookups that have not run are dropped, so
    // nothing calls into a device client after the core has stopped.
    m_pool->stop();
}

void CloudService::asyncGetP2PInfo(const CloudP2PInfoRequest& request, P2PInfoHandler handler)
{
    CLOG_DEBUG(Tag, "asyncGetP2PInfo :: productP2PID={}, user={}", request.productP2PID, request.user);
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopped = m_stopped;
    }
    if (stopped) {
        CLOG_ERROR(Tag, "asyncGetP2PInfo :: the service has stopped, productP2PID={}", request.productP2PID);
        CloudErrorCode code = CloudErrorCode::ConnectFailed;
        CloudP2PInfo info;
        if (handler)
            handler(code, info);
        return;
    }
    // The request and the handler travel by value because the caller's objects may be gone when a
    // worker gets to them.
    boost::asio::post(m_pool->ioContext(), [this, request, handler = std::move(handler)] { answer(request, handler); });
}

void CloudService::answer(const CloudP2PInfoRequest& request, const P2PInfoHandler& handler)
{
    P2PInfoScript script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The script runs from a copy outside the lock, so a slow one holds up neither the other
        // worker nor setP2PInfoScript.
        script = m_script;
    }
    std::pair<CloudErrorCode, CloudP2PInfo> result{CloudErrorCode::ConnectFailed, {}};
    if (script)
        result = script(request);
    else
        CLOG_ERROR(Tag, "asyncGetP2PInfo :: no cloud connection, productP2PID={}", request.productP2PID);
    if (handler)
        handler(result.first, result.second);
}

void CloudService::asyncDeleteDevices(const std::vector<std::string>& productP2PIDs)
{
    for (const auto& id : productP2PIDs)
        CLOG_INFO(Tag, "asyncDeleteDevices :: productP2PID={}", id);
}

void CloudService::setP2PInfoScript(P2PInfoScript script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

bool CloudService::isInitialized() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialized;
}

std::string CloudService::setting(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_settings.find(key);
    return it == m_settings.end() ? std::string() : it->second;
}

CloudUser CloudService::user() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_user;
}

} // namespace Corvane::Core
