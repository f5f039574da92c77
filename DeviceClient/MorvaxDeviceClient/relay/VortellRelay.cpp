/*
 * Wraps RelaySession and RelayServer in plain handles for callers of the VORTELL functions. A
 * registry of live handles, guarded by one mutex, is consulted before a handle is followed, so an
 * unknown or already closed one yields a failure value. Session handles own the session and list
 * their server handles, which lets closing a session retire its servers' handles too.
 */
#include "VortellRelay.h"

#include "P2PRelayLog.h"
#include "RelayLog.h"
#include "RelayServer.h"
#include "RelaySession.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

struct VORTELL_Session
{
    std::unique_ptr<Corvane::Device::Relay::RelaySession> session;
    std::vector<VORTELL_Server*> servers;
};

struct VORTELL_Server
{
    VORTELL_Session* owner = nullptr;
    // Not owned here: the RelaySession holds the server and frees it.
    Corvane::Device::Relay::RelayServer* server = nullptr;
};

namespace {

using namespace Corvane::Device::Relay;

// Every handle handed out and not yet given back: a handle the caller no
// longer owns is refused instead of followed.
struct Handles
{
    // Guards both sets and also the server list inside each session handle.
    std::mutex mutex;
    std::set<VORTELL_Session*> sessions;
    std::set<VORTELL_Server*> servers;
};

Handles& Live()
{
    static Handles handles;
    return handles;
}

} // namespace

VORTELL_Session* VORTELL_Open(std::string uid, std::map<std::string, std::string>& params)
{
    int refusal = 0;
    auto session = RelaySession::open(uid, params, refusal);
    if (!session) {
        // A refusal by the relay reaches the caller as an exception carrying its error value;
        // other failures, such as a timeout, return null.
        if (refusal != 0)
            throw static_cast<VORTELL_Error>(refusal);
        return nullptr;
    }
    auto handle = new VORTELL_Session{std::move(session), {}};
    // Taken only after the network exchange, so a slow opening does not hold up calls on other
    // sessions.
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().sessions.insert(handle);
    return handle;
}

bool VORTELL_GetDeviceInfo(std::string uid, std::string, std::string& info)
{
    // Held while the handle is read, so a concurrent close cannot delete it meanwhile.
    std::lock_guard<std::mutex> lock(Live().mutex);
    // The open session of the device answers (the device client keeps one).
    for (auto* handle : Live().sessions) {
        if (handle->session->uid() == uid) {
            info = handle->session->deviceInfo();
            return true;
        }
    }
    RelayLog(RelayError, "no open session of " + uid);
    return false;
}

int VORTELL_GetConnectionType(VORTELL_Session* session)
{
    std::lock_guard<std::mutex> lock(Live().mutex);
    // -1 marks an unknown handle, distinct from 0 for direct and 1 for forwarded.
    if (!Live().sessions.count(session))
        return -1;
    return session->session->connectionType();
}

VORTELL_Server* VORTELL_StartServer(VORTELL_Session* session, std::string, uint16_t localPort, uint16_t devicePort)
{
    std::lock_guard<std::mutex> lock(Live().mutex);
    if (!Live().sessions.count(session))
        return nullptr;
    auto* server = session->session->startServer(localPort, devicePort);
    if (!server)
        return nullptr;
    auto handle = new VORTELL_Server{session, server};
    session->servers.push_back(handle);
    Live().servers.insert(handle);
    return handle;
}

bool VORTELL_StopServer(VORTELL_Server* server)
{
    std::lock_guard<std::mutex> lock(Live().mutex);
    // The erase is both check and claim: a second stop of the same handle returns false before the
    // handle is dereferenced.
    if (!Live().servers.erase(server))
        return false;
    auto& owned = server->owner->servers;
    // Without this, closing the session later would delete the same handle again.
    owned.erase(std::remove(owned.begin(), owned.end(), server), owned.end());
    const bool stopped = server->owner->session->stopServer(server->server);
    delete server;
    return stopped;
}

bool VORTELL_Close(VORTELL_Session* session)
{
    std::unique_ptr<VORTELL_Session> owned;
    {
        std::lock_guard<std::mutex> lock(Live().mutex);
        if (!Live().sessions.erase(session))
            return false;
        // These handles end with their session, so a later VORTELL_StopServer on one returns
        // false.
        for (auto* server : session->servers) {
            Live().servers.erase(server);
            delete server;
        }
        // The handle is already out of the registry, so it can be destroyed after the lock is
        // released; joining the I/O thread then does not block other calls.
        owned.reset(session);
    }
    // Stops the servers the session still runs and its thread.
    owned.reset();
    return true;
}

void VORTELL_SetLogLevel(std::string, int mask, VORTELL_LogCallback callback)
{
    Corvane::Device::P2PRelaySetLogLevel("", static_cast<unsigned>(mask), callback);
}
