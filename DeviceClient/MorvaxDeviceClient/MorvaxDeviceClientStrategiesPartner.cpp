// The partner edition's connection strategies: its DDNS server and its
// local SIP daemon, each the other's fallback, and the test whether a device
// registered for SIP is now reachable through the DDNS server
// (DeviceTryConnectingZ4DDNS). Both services know a device by its MAC
// address; the user registers it by MAC or by serial number.

#include "MorvaxDeviceClientImpl.h"

#include "ConnectedTypeNames.h"
#include "HttpSession.h"
#include "Log.h"
#include "Utility/MacSerial.h"
#include "cgis/SystemCgi.h"
#include "Partner/Z4DDNS.h"
#include "remote/PartnerSipLink.h"

#include <Responses/DeviceConnectResponses.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <stdexcept>

namespace Corvane::Device {

namespace asio = boost::asio;

namespace {

// The steady clock keeps the duration right when the wall clock is set meanwhile. The cast cuts
// off fractions, so 1999 microseconds give 1 ms.
int64_t ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// What the partner DDNS knows of a device, and how long it took to ask.
struct Z4Answer
{
    // Starts false so that a lookup which ends in the caught exception already reads as not found.
    bool found = false;
    std::string peerAddress;
    uint16_t http = 0, https = 0, rtsp = 0;
    int64_t elapsedMs = 0;
};

// Runs on the lookup thread: the query blocks. Its resolver and sockets
// belong to an io_context of the lookup's own, since the lookup can outlast
// the client and the device io_context it was asked from.
Z4Answer QueryZ4DDNS(const std::function<std::unique_ptr<Library::Z4DDNS>(boost::asio::io_context&)>& factory,
                     const std::string& mac)
{
    // Taken before the factory runs, so the time to build the query object counts as lookup time.
    const auto start = std::chrono::steady_clock::now();
    Z4Answer answer;
    // Declared outside the try block so that it outlives the query object, which was built with a
    // reference to it.
    boost::asio::io_context io;
    try {
        // A set factory replaces the real lookup; an empty one leads to the library class. If the
        // factory returns null, the next line treats the device as not found.
        auto ddns = factory ? factory(io) : std::make_unique<Library::Z4DDNS>(io);
        answer.found = ddns && ddns->Query(mac, answer.peerAddress, answer.http, answer.https, answer.rtsp, {}, 0);
    } catch (const std::invalid_argument& error) {
        // A MAC with separators or other letters fails this lookup only.
        CLOG_ERROR("[Z4-DDNS] ", "Invalid MAC address({}): {}", mac, error.what());
        answer.found = false;
    }
    // Reached after a caught invalid MAC as well, so a failed lookup also carries its duration for
    // the performance log.
    answer.elapsedMs = ElapsedMs(start);
    return answer;
}

// The device is reached through the address and ports the partner DDNS gave.
void ApplyZ4Answer(Core::DeviceConnectionInfo& info, const Z4Answer& answer)
{
    // 6 marks the DDNS road; the SIP road sets 7 or 8. The failure handler later turns the value
    // into the road's name for its log line, so it must match the road in use.
    info.connectedType = 6;
    info.ip = answer.peerAddress;
    info.httpPort = answer.http;
    info.httpsPort = answer.https;
    info.rtspPort = answer.rtsp;
}

// Serves to subtract two wall-clock times. Both are cut to whole milliseconds first, so the
// difference can be off by almost one: from 1000.9 to 1002.1 gives 1002 - 1000 = 2 for 1.2 ms
// elapsed.
int64_t EpochMs(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

} // namespace

// The length is the sole test, and the characters are not checked here. A MAC written with
// separators has 17 characters and is therefore converted as a serial number. An empty result
// means the conversion failed, and both strategies then stop with ProductNumberError.
std::string MorvaxDeviceClientImpl::partnerMac(const std::string& host)
{
    // Twelve characters are a MAC address as entered; anything else is a
    // serial number.
    if (host.size() == 12)
        return host;
    return ConvertSerialToMAC(host);
}

// Records the lookup alone, not the HTTP connection after it, whose failure partnerFailureHandler
// logs. The MAC comes from m_connectionInfo, so a strategy must store it there before it starts
// its lookup.
void MorvaxDeviceClientImpl::writeLookupPerformance(const char* road, bool success, int64_t elapsedMs)
{
    getPerformLogger()->debug("Type: 접속성능, RefKey: {}, MACAddress: {}, 접속방식: {}, 접속성공: {}, 응답시간: {}ms",
                              m_deviceUUID, m_connectionInfo.macAddress, road, success ? "O" : "X", elapsedMs);
}

// ---- Partner DDNS ------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectViaZ4DDNS(const std::shared_ptr<DeviceConnectRequest>& request,
                                                    const StrategyCompletion& reply, int attempt)
{
    // The attempt is 1 when this strategy is tried first and 2 when it is the fallback. A failure
    // in attempt 2 answers the caller instead of switching again, which keeps the two strategies
    // from calling each other without end.
    postStrategyBody(&MorvaxDeviceClientImpl::connectViaZ4DDNSBody, request, reply, attempt);
}

// Works in three stages: derive the MAC, query on the lookup thread, then connect in the
// continuation. The lookup itself touches no member, since the client may be gone by then; the
// continuation is handed the client as self.
void MorvaxDeviceClientImpl::connectViaZ4DDNSBody(const std::shared_ptr<DeviceConnectRequest>& request,
                                                  const StrategyCompletion& reply, int attempt)
{
    CLOG_INFO(m_logPrefix.c_str(), "Z4DDNS - Start");
    // Set anew by both strategies, because a fallback would otherwise inherit the time-out of the
    // strategy before it.
    m_httpTimeout = 10;
    // A fallback keeps what the first attempt left in m_connectionInfo. ApplyZ4Answer then
    // overwrites the type, the address and the three ports.
    if (attempt == 1)
        m_connectionInfo = request->connectionInfo;
    // Read from the request and not from m_connectionInfo, so both attempts start from the
    // identifier the user registered.
    const std::string mac = partnerMac(request->connectionInfo.host);
    // No fallback here: the SIP strategy derives its MAC from the same host in the same way and
    // would fail too.
    if (mac.empty()) {
        CLOG_ERROR(m_logPrefix.c_str(), "Z4DDNS ConvertSerialToMAC() failed");
        failConnect(reply, ErrorCode::ProductNumberError);
        return;
    }
    m_connectionInfo.macAddress = mac;

    // Copied into the lookup, which must not reach into m_remoteAccess from its own thread.
    auto factory = m_remoteAccess.z4DDNS;
    // The first callback answers the request if the client no longer exists; the second does the
    // blocking work and returns what is to be done with the client afterwards.
    runLookup([reply] { answerClientGone(reply); },
              [factory, mac, request, reply, attempt]() -> LookupContinuation {
                  const Z4Answer answer = QueryZ4DDNS(factory, mac);
                  // Captures by value, because the answer is a local of the lookup and is gone
                  // when the continuation runs.
                  return [=](MorvaxDeviceClientImpl& self) {
                      if (!answer.found) {
                          self.writeLookupPerformance("DDNS", false, answer.elapsedMs);
                          if (attempt == 1) {
                              // An unknown device is no final failure on the first attempt: the
                              // SIP daemon may still reach it.
                              self.DeviceConnectViaZ4SIP(request, reply, 2);
                              return;
                          }
                          self.failConnect(reply, ErrorCode::NetworkError);
                          return;
                      }
                      CLOG_INFO(self.m_logPrefix.c_str(),
                                "Z4DDNS Get connection info success - peerAddress:{}, http:{}, https:{}, rtsp:{}",
                                answer.peerAddress, answer.http, answer.https, answer.rtsp);
                      self.writeLookupPerformance("DDNS", true, answer.elapsedMs);
                      // A reference, so the answer goes into the client's own state. The address
                      // must be stored before the session is set up from it, and the session must
                      // be set up before the connect sequence starts.
                      auto& info = self.m_connectionInfo;
                      ApplyZ4Answer(info, answer);
                      self.setHttpConnection(self.m_httpConfigSession, info, static_cast<int32_t>(self.m_httpTimeout));
                      self.runConnectSequence(request, reply, self.partnerFailureHandler(request, reply, attempt, true));
                  };
              });
}

// ---- Partner SIP ------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectViaZ4SIP(const std::shared_ptr<DeviceConnectRequest>& request,
                                                   const StrategyCompletion& reply, int attempt)
{
    postStrategyBody(&MorvaxDeviceClientImpl::connectViaZ4SIPBody, request, reply, attempt);
}

// Follows the same stages as connectViaZ4DDNSBody, but the lookup yields ports on this machine,
// through which the daemon carries the connection to the device.
void MorvaxDeviceClientImpl::connectViaZ4SIPBody(const std::shared_ptr<DeviceConnectRequest>& request,
                                                 const StrategyCompletion& reply, int attempt)
{
    CLOG_INFO(m_logPrefix.c_str(), "Z4 SIP - Start");
    // A connect time-out that is not positive would leave the session
    // without one; the ordinary ten seconds apply then.
    m_httpTimeout = m_z4SipTimeout > 0 ? static_cast<unsigned>(m_z4SipTimeout) : 10u;
    if (attempt == 1)
        m_connectionInfo = request->connectionInfo;
    const std::string mac = partnerMac(request->connectionInfo.host);
    if (mac.empty()) {
        CLOG_ERROR(m_logPrefix.c_str(), "Z4 SIP ConvertSerialToMAC() failed");
        failConnect(reply, ErrorCode::ProductNumberError);
        return;
    }
    m_connectionInfo.macAddress = mac;
    if (!m_z4Sip) {
        // Kept for the client's lifetime: the daemon holds the device for it.
        if (m_remoteAccess.z4Sip)
            m_z4Sip = m_remoteAccess.z4Sip(m_deviceIoContext, m_z4SipDaemonPort);
        // Also taken when the factory returned null, so a link exists from here on.
        if (!m_z4Sip)
            m_z4Sip = std::make_shared<PartnerSipLink>(m_deviceIoContext, m_z4SipDaemonPort);
    }

    // The lookup holds its own share of the link, so the link stays alive during GetPort even if
    // the client is destroyed meanwhile.
    runLookup([reply] { answerClientGone(reply); },
              [link = m_z4Sip, mac, request, reply, attempt]() -> LookupContinuation {
                  const auto start = std::chrono::steady_clock::now();
                  uint16_t http = 0, https = 0;
                  // Starts at a value other than 0, so a found device whose kind was left unset
                  // would be treated like any non-zero kind.
                  int16_t kind = -1;
                  const bool found = link->GetPort(mac, http, https, kind);
                  const int64_t elapsed = ElapsedMs(start);
                  return [=](MorvaxDeviceClientImpl& self) {
                      if (!found) {
                          self.writeLookupPerformance("SIP", false, elapsed);
                          if (attempt == 1) {
                              self.DeviceConnectViaZ4DDNS(request, reply, 2);
                              return;
                          }
                          self.failConnect(reply, ErrorCode::NetworkError);
                          return;
                      }
                      self.writeLookupPerformance("SIP", true, elapsed);
                      CLOG_INFO(self.m_logPrefix.c_str(), "Z4 SIP Connection info http:{}, https:{}, ConnectionType:{}",
                                http, https, kind);
                      auto& info = self.m_connectionInfo;
                      // Kind 0 gives type 7 and any other value gives 8, including the initial -1.
                      info.connectedType = kind != 0 ? 8 : 7;
                      // The ports belong to the local daemon, so the session connects to the
                      // loopback address and not to the device's own.
                      info.ip = "127.0.0.1";
                      info.httpPort = http;
                      info.httpsPort = https;
                      self.setHttpConnection(self.m_httpConfigSession, info, static_cast<int32_t>(self.m_httpTimeout));
                      self.runConnectSequence(request, reply,
                                              self.partnerFailureHandler(request, reply, attempt, false));
                  };
              });
}

// Builds the callback for a connection that fails after its lookup succeeded. It holds the client
// weakly, so a waiting callback does not keep it alive, but owns request and reply and can answer
// without it. The flag fromDDNS names the strategy that failed, and the fallback is the other one.
MorvaxDeviceClientImpl::ConnectionFailureHandler
MorvaxDeviceClientImpl::partnerFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                              const StrategyCompletion& reply, int attempt, bool fromDDNS)
{
    return [weak = weak_from_this(), request, reply, attempt, fromDDNS](const ErrorCode& error) {
        auto self = weak.lock();
        if (!self) {
            answerClientGone(reply);
            return;
        }
        const auto now = std::chrono::system_clock::now();
        // Written before the fallback starts, because the fallback replaces the connected type
        // that names the failed road in this line.
        const auto elapsed = static_cast<int32_t>(EpochMs(now) - EpochMs(self->m_connectStartTime));
        getPerformLogger()->debug("Type: 접속시간, RefKey: {}, MACAddress: {}, 접속방식: {}, 연결성공: X, 응답시간: {}ms",
                                  self->m_deviceUUID, self->m_connectionInfo.macAddress,
                                  ConnectedTypeShortName(self->m_connectionInfo.connectedType), elapsed);
        // The second attempt is timed from here. If the first fails after 4000 ms and the second
        // 5000 ms later, the log shows 4000 and 5000, not 9000.
        self->m_connectStartTime = now;
        // The error of the first attempt is not passed on; the caller learns the result of the
        // second.
        if (attempt == 1) {
            if (fromDDNS)
                self->DeviceConnectViaZ4SIP(request, reply, 2);
            else
                self->DeviceConnectViaZ4DDNS(request, reply, 2);
            return;
        }
        self->failConnect(reply, error);
    };
}

// ---- Partner DDNS reachability test ------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>&,
                                                       const ResponseHandler& handler)
{
    // Runs on the strand because the body reads m_connectionInfo. If the client is gone before its
    // turn comes, the handler still gets an answer.
    asio::post(m_strand, [weak = weak_from_this(), handler] {
        if (auto self = weak.lock()) {
            self->tryConnectingZ4DDNSBody(handler);
            return;
        }
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::NetworkError;
        Reply(handler, response);
    });
}

// Tests in two steps: the DDNS must know the MAC of the current connection, and the device must
// then answer a device information request at the address given. A failed lookup ends the test
// with NetworkError before a session is created.
void MorvaxDeviceClientImpl::tryConnectingZ4DDNSBody(const ResponseHandler& handler)
{
    auto answerGone = [handler] {
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::NetworkError;
        Reply(handler, response);
    };
    auto factory = m_remoteAccess.z4DDNS;
    // The MAC is copied here, before the lookup starts, so the lookup thread does not read the
    // member.
    runLookup(answerGone, [factory, mac = m_connectionInfo.macAddress, handler]() -> LookupContinuation {
        const Z4Answer answer = QueryZ4DDNS(factory, mac);
        return [=](MorvaxDeviceClientImpl& self) {
            self.writeLookupPerformance("DDNS", answer.found, answer.elapsedMs);
            if (!answer.found) {
                auto response = std::make_shared<ResponseBase>();
                response->errorCode = ErrorCode::NetworkError;
                Reply(handler, response);
                return;
            }
            CLOG_INFO(self.m_logPrefix.c_str(), "DeviceTryConnectingZ4DDNS() - peerAddress:{}, http:{}, https:{}, rtsp:{}",
                      answer.peerAddress, answer.http, answer.https, answer.rtsp);

            // A copy on a session of its own: the client's connection stays as it is.
            auto info = self.m_connectionInfo;
            // Changes the local copy alone; fields the answer does not cover, such as the MAC,
            // keep the client's values.
            ApplyZ4Answer(info, answer);
            auto session = std::make_shared<HttpSession>(self.m_deviceIoContext);
            self.setHttpConnection(session, info, static_cast<int32_t>(self.m_httpTimeout));

            // Every road answers once and closes the test session; the
            // handlers hold the session, as a request does not.
            auto once = std::make_shared<std::atomic<bool>>(false);
            // The flag is shared because finish is copied into three handlers; a plain bool would
            // be separate in each copy.
            auto finish = [session, handler, once](const std::shared_ptr<ResponseBase>& response) {
                // The exchange returns the previous value: the first caller sees false and goes
                // on, a later one sees true and leaves.
                if (once->exchange(true))
                    return;
                session->close();
                Reply(handler, response);
            };
            // The handlers capture copies and not self, so they can run after the client is gone.
            const std::string prefix = self.m_logPrefix;
            auto response = std::make_shared<ResponseBase>();
            auto command = std::make_shared<SystemDeviceInfoViewTry>(prefix, response);
            // Held weakly so that the handler does not itself keep the command alive. If the
            // command is gone, the error of the answer stands unchanged.
            const std::weak_ptr<SystemDeviceInfoViewTry> weakCommand = command;
            self.asyncRequest(
                session, command,
                [finish, prefix, weakCommand](const std::shared_ptr<ResponseBase>& answer) {
                    if (answer->errorCode == ErrorCode::Success) {
                        CLOG_INFO(prefix.c_str(), "DeviceTryConnectingZ4DDNS() - actual connection test succeeded");
                    } else {
                        CLOG_INFO(prefix.c_str(),
                                  "DeviceTryConnectingZ4DDNS() - actual connection test failed (response error)");
                        // A device that answers but is not one the client serves.
                        auto command = weakCommand.lock();
                        // Replaces the original error, since an unsupported model explains the
                        // failure better than the response error does.
                        if (command && !command->deviceInfo().isSupported)
                            answer->errorCode = ErrorCode::NotSupportDevice;
                    }
                    finish(answer);
                },
                [finish, prefix, response] {
                    CLOG_INFO(prefix.c_str(), "DeviceTryConnectingZ4DDNS() - actual connection test succeeded");
                    // This callback receives no response, so the one created for the command is
                    // marked and delivered.
                    response->errorCode = ErrorCode::Success;
                    finish(response);
                },
                AsyncRequestType::Get, true,
                [finish, prefix](const ErrorCode& error) {
                    CLOG_INFO(prefix.c_str(), "DeviceTryConnectingZ4DDNS() - actual connection test failed (connect fail)");
                    auto failed = std::make_shared<ResponseBase>();
                    // The connect failure may arrive with the code Success; passed on as it is, it
                    // would report an unreachable device as reachable.
                    failed->errorCode = error == ErrorCode::Success ? ErrorCode::NetworkError : error;
                    finish(failed);
                },
                std::max(10u, self.m_httpTimeout));
        };
    });
}

} // namespace Corvane::Device
