// Connect entry and the maker's connection strategies: a static IPv4 or
// IPv6 address, a URL, the maker's DDNS directory and the cloud P2P relay.
// The partner edition's strategies are in MorvaxDeviceClientStrategiesPartner.cpp.
//
// A connect answers exactly once, through the completion made at its start
// (finishConnect clears the connecting flag and replies). A strategy that
// reached an address runs the connect sequence with that completion and,
// where the registration offers another road, a failure handler that the
// sequence calls instead when its first request fails at the HTTP level.
// Lookups that may block (directory, resolver, relay) run off the strand.

#include "MorvaxDeviceClientImpl.h"

#include "DeviceObjectComposer.h"
#include "HttpSession.h"
#include "Log.h"
#include "Cloud/CloudService.h"
#include "remote/EasyConnection.h"
#include "remote/UmbrixDDNS.h"

#include <Responses/DeviceConnectResponses.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Device {

namespace asio = boost::asio;

namespace {

// continueP2P carries the cloud's code as an int, so it is cast back here before it is matched. A
// code without a case of its own ends as CloudConnectFailed: CloudRequestFailed, which
// requestCloudP2PInfo reports when there is no cloud service, is one of these.
ErrorCode CloudErrorToErrorCode(int cloudErrorCode)
{
    switch (static_cast<Library::CloudErrorCode>(cloudErrorCode)) {
    case Library::CloudErrorCode::DeviceAuthenticationFailed: return ErrorCode::AuthenticationFailed;
    case Library::CloudErrorCode::TurnConfigFailed: return ErrorCode::CloudP2PInfoFailed;
    case Library::CloudErrorCode::CreateUserFailed: return ErrorCode::CloudAddUserFailed;
    case Library::CloudErrorCode::RegisterDeviceFailed: return ErrorCode::CloudAddDeviceFailed;
    default: return ErrorCode::CloudConnectFailed;
    }
}

} // namespace

// ---- Entry -------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request,
                                           const ResponseHandler& handler)
{
    // Taken here, on the caller's thread; stored on the strand only when
    // this connect is not refused, so a refused one leaves the running
    // connect's clock alone.
    const auto startTime = std::chrono::system_clock::now();
    // The queued task holds the client weakly, so a client dropped before its strand gets here is
    // not kept alive for a connect. The caller still gets its answer, NetworkError, straight from
    // this task, because there is no client left to run finishConnect.
    asio::post(m_strand, [weak = weak_from_this(), request, handler, startTime] {
        auto self = weak.lock();
        if (!self) {
            auto response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
            return;
        }
        self->DeviceConnectTask(request, handler, startTime);
    });
}

// Wraps the caller's handler into the one completion that the strategies pass along. Ending a
// connect through it matters: finishConnect clears m_isConnecting, and without that
// DeviceConnectTask would refuse the next connect.
MorvaxDeviceClientImpl::StrategyCompletion MorvaxDeviceClientImpl::makeConnectCompletion(const ResponseHandler& handler)
{
    // The completion may come late or (a faulty sequence) twice: it is made
    // to run once, on the strand, and only while the client lives.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // It holds nothing bound to the I/O context, so a sequence may keep it
    // past the client's end.
    return [weak = weak_from_this(), handler, once](const std::shared_ptr<ResponseBase>& response) {
        // The flag is shared by the copies of this completion. exchange returns the old value, so
        // the first call sees false and goes on, while a later call through another copy sees true
        // and is dropped.
        if (once->exchange(true))
            return;
        // Used when no client is left to hold a connection: a Success would promise something that
        // no longer exists and becomes NetworkError, while an error code passes unchanged.
        auto answerAlone = [&] {
            if (response->errorCode == ErrorCode::Success)
                response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
        };
        // The strand is reached through the client at call time. Owning the client for this short
        // stretch keeps m_strand valid for the post below.
        auto owner = weak.lock();
        if (!owner) {
            answerAlone();
            return;
        }
        // Posted because a sequence may call the completion from another thread, while
        // finishConnect changes state that belongs to the strand. The client can still go between
        // the post and its run, hence the second lock and the same change of Success into
        // NetworkError.
        asio::post(owner->m_strand, [weak, handler, response] {
            if (auto self = weak.lock()) {
                self->finishConnect(response, handler);
                return;
            }
            if (response->errorCode == ErrorCode::Success)
                response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
        });
    };
}

void MorvaxDeviceClientImpl::DeviceConnectTask(const std::shared_ptr<DeviceConnectRequest>& request,
                                               const ResponseHandler& handler,
                                               std::chrono::system_clock::time_point startTime)
{
    // A reference into the request, not a copy. What is written to it below reaches the
    // strategies, whose bodies copy request->connectionInfo on their first attempt.
    auto& info = request->connectionInfo;
    CLOG_INFO(m_logPrefix.c_str(), "DeviceConnect() :: (uuid={} host={}:{} isSSL:{}  mediaProtocolType:{} mac:{})",
              request->deviceID, info.host, info.httpPort, info.isSSL, info.mediaProtocolType, info.macAddress);
    // A refused connect is answered directly and not through makeConnectCompletion: finishConnect
    // would clear m_isConnecting, which belongs to the connect still running. The flag is read and
    // set on the strand, so two connects cannot both pass this test.
    if (m_isConnecting) {
        CLOG_INFO(m_logPrefix.c_str(),
                  "DeviceConnect() :: (uuid={}, host={}:{} isSSL:{}) Failed because connection is in progress.",
                  request->deviceID, info.host, info.httpPort, info.isSSL);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }
    m_isConnecting = true;
    m_connectAnswerWanted = static_cast<bool>(handler);
    m_isFirmwareUpdating = false;
    m_connectStartTime = startTime;
    // A new attempt must not start while the client still reads as Connected or as disconnected by
    // service. Any other status is left as it is.
    const auto status = deviceStatusType();
    if (status == Core::DeviceStatusType::DisconnectedByService || status == Core::DeviceStatusType::Connected)
        setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError);
    // In seconds. The strategies hand it to setHttpConnection as the connect timeout, so it has to
    // be set before one of them starts.
    m_httpTimeout = 10;

    const auto reply = makeConnectCompletion(handler);
    // The strategies for types 1, 4 and 5 take an attempt number: 1 for the first road, 2 for the
    // road tried after it failed. Types 0, 2 and 3 are told apart in connectViaURLBody, which also
    // turns down unknown values.
    switch (info.connectionType) {
    case 1:
        // A P2P product identifier registered as the host goes to P2P first,
        // as does a device whose last connection was P2P or relayed.
        if (EasyConnection::checkProductP2PID(info.host)) {
            // Both fields are needed: connectedType 3 selects P2P just below, and
            // connectViaP2PBody refuses a record whose productP2PID is not valid. For a host that
            // is itself an identifier, the two fields then hold the same text.
            info.connectedType = 3;
            info.productP2PID = info.host;
        }
        // A record with connectedType 3 or 4 but no valid productP2PID also goes to P2P, where it
        // ends with InvalidRequest and does not fall back to DDNS.
        if (info.connectedType == 3 || info.connectedType == 4)
            DeviceConnectViaP2P(request, reply, 1);
        else
            DeviceConnectViaDDNS(request, reply, 1);
        break;
    case 4:
        DeviceConnectViaZ4DDNS(request, reply, 1);
        break;
    case 5:
        DeviceConnectViaZ4SIP(request, reply, 1);
        break;
    default:
        DeviceConnectViaURL(request, reply);
        break;
    }
}

// ---- Shared steps ----------------------------------------------------------

void MorvaxDeviceClientImpl::runConnectSequence(const std::shared_ptr<DeviceConnectRequest>& request,
                                                const StrategyCompletion& reply,
                                                ConnectionFailureHandler failureHandler)
{
    // Hands over to the sequence installed with setConnectSequence. Callers pass an empty failure
    // handler where no other road is left, as for a static address. Otherwise the handler decides
    // between the second road and failConnect.
    m_connectSequence(*this, request, reply, std::move(failureHandler));
}

// Ends a connect with an error. The completion posts finishConnect, so m_isConnecting is still set
// when this returns, and the caller has to return without starting another road.
void MorvaxDeviceClientImpl::failConnect(const StrategyCompletion& reply, ErrorCode code)
{
    auto response = std::make_shared<DeviceConnectResponse>();
    response->errorCode = code;
    reply(response);
}

void MorvaxDeviceClientImpl::runLookup(std::function<void()> onClientGone, std::function<LookupContinuation()> lookup)
{
    // The blocking job holds neither the client nor its strand, only the
    // way back to it: a lookup can outlast the client and the io_context of
    // its strand (StrandGate).
    runBlocking([gate = m_strandGate, weak = weak_from_this(), onClientGone = std::move(onClientGone),
                 lookup = std::move(lookup)] {
        // Runs on the blocking thread and must work on copied values only. Whatever needs the
        // client belongs in the returned continuation, which gets the client as its argument once
        // it is back on the strand.
        LookupContinuation then = lookup();
        const bool posted = gate->post([weak, onClientGone, then] {
            if (auto self = weak.lock()) {
                then(*self);
                return;
            }
            onClientGone();
        });
        // The gate did not take the continuation, so nothing will run it later. The answer is
        // given here, on the blocking thread, so that the caller is not left waiting.
        if (!posted)
            onClientGone();
    });
}

// ---- Static address and URL ----------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectViaURL(const std::shared_ptr<DeviceConnectRequest>& request,
                                                 const StrategyCompletion& reply)
{
    // post does not run the body inline, so DeviceConnectTask has returned before the strategy
    // begins, even though both run on the same strand.
    asio::post(m_strand, [weak = weak_from_this(), request, reply] {
        if (auto self = weak.lock())
            self->connectViaURLBody(request, reply);
        else
            answerClientGone(reply);
    });
}

void MorvaxDeviceClientImpl::connectViaURLBody(const std::shared_ptr<DeviceConnectRequest>& request,
                                               const StrategyCompletion& reply)
{
    m_connectionInfo = request->connectionInfo;
    auto& info = m_connectionInfo;
    // Takes the client as a parameter and does not capture this, because the URL case calls it
    // from a lookup continuation, long after this method has returned. The address must already be
    // in m_connectionInfo, since setHttpConnection reads it from there.
    auto reached = [request, reply](MorvaxDeviceClientImpl& self) {
        self.setHttpConnection(self.m_httpConfigSession, self.m_connectionInfo,
                               static_cast<int32_t>(self.m_httpTimeout));
        self.m_httpConfigSession->setCertificateCheck(true);
        self.runConnectSequence(request, reply, nullptr);
    };

    switch (info.connectionType) {
    case 0:
        // The record may still carry an ip from earlier, and setHttpConnection prefers a filled ip
        // over the host. Overwriting it makes the registered host the address that is dialled.
        info.ip = info.host;
        info.connectedType = 0;
        reached(*this);
        return;
    case 3: {
        // The bracket rule looks at the first and last character: an empty
        // host has neither and reaches nothing.
        if (info.host.empty()) {
            CLOG_ERROR(m_logPrefix.c_str(), "Failed to identify the IP address type {}", "empty host");
            failConnect(reply, ErrorCode::DdnsError);
            return;
        }
        std::string ip = info.host;
        // Each end is tested on its own, so brackets are added only where they are missing: "::1"
        // becomes "[::1]", and "[::1]" stays as it is.
        if (ip.front() != '[')
            ip.insert(0, "[");
        if (ip.back() != ']')
            ip.push_back(']');
        info.ip = ip;
        info.connectedType = 5;
        reached(*this);
        return;
    }
    case 2: {
        info.connectedType = 2;
        // The factory, the URL and the SSL flag are copied out on the strand, because the lookup
        // must not read the client's members from the blocking thread.
        auto factory = m_remoteAccess.umbrixDDNS;
        runLookup([reply] { answerClientGone(reply); },
                  [factory, url = info.host, isSSL = info.isSSL, reply, reached]() -> LookupContinuation {
                      std::string address;
                      bool resolved = false;
                      {
                          // Gone before the connect goes on. Its resolver
                          // belongs to the lookup: the lookup can outlast the
                          // client and the device io_context.
                          asio::io_context io;
                          // An empty factory selects the built-in UmbrixDDNS. A factory that
                          // returns null counts as an unresolved URL.
                          auto ddns = factory ? factory(io) : std::make_unique<UmbrixDDNS>(io);
                          resolved = ddns && ddns->GetUrlAddress(url, address, isSSL);
                      }
                      return [resolved, address, reply, reached](MorvaxDeviceClientImpl& self) {
                          std::string text = resolved ? address : std::string();
                          if (!text.empty() && text.front() == '[')
                              text.erase(0, 1);
                          if (!text.empty() && text.back() == ']')
                              text.pop_back();
                          boost::system::error_code ec;
                          const auto parsed = asio::ip::make_address(text, ec);
                          // Three failures end alike in DdnsError: the lookup failed, it gave no
                          // text, or the text is not an IP address. A host name in the answer
                          // counts as the last, because make_address does not resolve names. The
                          // log line is written only when the lookup itself had succeeded.
                          if (!resolved || text.empty() || ec) {
                              if (resolved)
                                  CLOG_ERROR(self.m_logPrefix.c_str(), "Failed to identify the IP address type {}",
                                             ec ? ec.message() : std::string("empty address"));
                              self.failConnect(reply, ErrorCode::DdnsError);
                              return;
                          }
                          self.m_connectionInfo.ip = parsed.is_v6() ? "[" + text + "]" : text;
                          reached(self);
                      };
                  });
        return;
    }
    default:
        // Reached with a type that neither DeviceConnectTask nor the cases above know. It still
        // has to be answered, or the client would stay in the connecting state.
        CLOG_ERROR(m_logPrefix.c_str(), "Not supported Connection Type in this function(DeviceConnectViaURL). type={}",
                   info.connectionType);
        failConnect(reply, ErrorCode::DdnsError);
        return;
    }
}

// ---- Shared by the roads ----------------------------------------------------------

void MorvaxDeviceClientImpl::answerClientGone(const StrategyCompletion& reply)
{
    // Needs no client, so any thread may call it. The completion finds its client gone as well and
    // passes this NetworkError to the caller's handler right away, without a strand.
    auto response = std::make_shared<DeviceConnectResponse>();
    response->errorCode = ErrorCode::NetworkError;
    reply(response);
}

void MorvaxDeviceClientImpl::postStrategyBody(StrategyBody body, const std::shared_ptr<DeviceConnectRequest>& request,
                                              const StrategyCompletion& reply, int attempt)
{
    // Common start of the DDNS and P2P roads: the body is given as a member pointer and called
    // only if the client is still there when the strand gets to it. Starting a second road from a
    // failure handler therefore also returns at once.
    asio::post(m_strand, [weak = weak_from_this(), body, request, reply, attempt] {
        if (auto self = weak.lock())
            ((*self).*body)(request, reply, attempt);
        else
            answerClientGone(reply);
    });
}

// ---- The maker's DDNS --------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectViaDDNS(const std::shared_ptr<DeviceConnectRequest>& request,
                                                  const StrategyCompletion& reply, int attempt)
{
    postStrategyBody(&MorvaxDeviceClientImpl::connectViaDDNSBody, request, reply, attempt);
}

void MorvaxDeviceClientImpl::connectViaDDNSBody(const std::shared_ptr<DeviceConnectRequest>& request,
                                                const StrategyCompletion& reply, int attempt)
{
    CLOG_INFO(m_logPrefix.c_str(), "CorvaneDDNS - Start");
    // A second attempt comes from the P2P road and goes on with the record that road worked on.
    // The directory's answer below then replaces its address, HTTP port, SSL flag and
    // connectedType.
    if (attempt == 1)
        m_connectionInfo = request->connectionInfo;

    // Gets the client as a parameter because it is called both from this body and from the
    // lookup's continuation. An identifier unknown to the directory is reported as IdNotExist, any
    // other status as DdnsError.
    auto lookupFailed = [reply](MorvaxDeviceClientImpl& self, int status) {
        CLOG_ERROR(self.m_logPrefix.c_str(),
                   "CorvaneDDNS - connectionType isn't CorvaneDDNS or can't connect to Corvane DDNS.");
        // A failed lookup has no other road, whatever the attempt.
        self.failConnect(reply, status == UmbrixDDNS::StatusNotRegistered ? ErrorCode::IdNotExist
                                                                           : ErrorCode::DdnsError);
    };
    if (m_connectionInfo.connectionType != 1) {
        lookupFailed(*this, UmbrixDDNS::StatusUnresolved);
        return;
    }

    auto factory = m_remoteAccess.umbrixDDNS;
    runLookup([reply] { answerClientGone(reply); },
              [factory, id = m_connectionInfo.host, request, reply, attempt, lookupFailed]() -> LookupContinuation {
                  std::string ip;
                  uint16_t port = 0;
                  std::string productP2PID;
                  // The starting value counts when the factory yields no object: GetAddress is
                  // then not called, and the failure is reported as DdnsError.
                  int status = UmbrixDDNS::StatusUnresolved;
                  bool found = false;
                  {
                      asio::io_context io; // the lookup's own, as above
                      auto ddns = factory ? factory(io) : std::make_unique<UmbrixDDNS>(io);
                      found = ddns && ddns->GetAddress(id, ip, port, productP2PID, status);
                  }
                  return [=](MorvaxDeviceClientImpl& self) {
                      if (!found) {
                          lookupFailed(self, status);
                          return;
                      }
                      auto& info = self.m_connectionInfo;
                      info.ip = ip;
                      info.httpPort = port;
                      CLOG_INFO(self.m_logPrefix.c_str(), "CorvaneDDNS - Connection info ip={}, port={}, productP2PID={}",
                                info.ip, info.httpPort, productP2PID);
                      info.connectedType = 1;
                      // Has to come before setHttpConnection, which picks the port by this flag.
                      // If the directory gives port 8080 and the record has 443 as its HTTPS port,
                      // a flag left true would dial 443 and ignore the directory's port.
                      info.isSSL = false;
                      self.setHttpConnection(self.m_httpConfigSession, info, static_cast<int32_t>(self.m_httpTimeout));
                      if (EasyConnection::checkProductP2PID(productP2PID)) {
                          CLOG_INFO(self.m_logPrefix.c_str(), "CorvaneDDNS - Both DDNS & P2P Mode");
                          // Stored before the sequence starts, because the failure handler reads
                          // the identifier from m_connectionInfo to decide whether P2P can be
                          // tried.
                          info.productP2PID = productP2PID;
                          self.runConnectSequence(request, reply, self.ddnsFailureHandler(request, reply, attempt));
                      } else {
                          CLOG_INFO(self.m_logPrefix.c_str(), "CorvaneDDNS - Only DDNS Mode");
                          self.m_httpConfigSession->setCertificateCheck(true);
                          self.runConnectSequence(request, reply, nullptr);
                      }
                  };
              });
}

MorvaxDeviceClientImpl::ConnectionFailureHandler
MorvaxDeviceClientImpl::ddnsFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                           const StrategyCompletion& reply, int attempt)
{
    // Runs when the sequence's first request fails. Holding the client weakly means that a
    // sequence which keeps this handler does not keep the client alive.
    return [weak = weak_from_this(), request, reply, attempt](const ErrorCode& error) {
        auto self = weak.lock();
        if (!self) {
            answerClientGone(reply);
            return;
        }
        CLOG_INFO(self->m_logPrefix.c_str(), "CorvaneDDNS - Not connected a device via DDNS.");
        // The attempt number ends the fallback. DDNS as first road may go on to P2P as attempt 2,
        // but DDNS reached from P2P is already attempt 2 and fails with the sequence's error, so
        // the two roads cannot call each other in a loop.
        if (attempt == 1 && EasyConnection::checkProductP2PID(self->m_connectionInfo.productP2PID)) {
            CLOG_INFO(self->m_logPrefix.c_str(), "CorvaneDDNS - Try to connect P2P");
            self->DeviceConnectViaP2P(request, reply, 2);
            return;
        }
        CLOG_INFO(self->m_logPrefix.c_str(), "CorvaneDDNS - Failed to connect a device. ");
        self->failConnect(reply, error);
    };
}

// ---- Cloud P2P ----------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectViaP2P(const std::shared_ptr<DeviceConnectRequest>& request,
                                                 const StrategyCompletion& reply, int attempt)
{
    postStrategyBody(&MorvaxDeviceClientImpl::connectViaP2PBody, request, reply, attempt);
}

void MorvaxDeviceClientImpl::connectViaP2PBody(const std::shared_ptr<DeviceConnectRequest>& request,
                                               const StrategyCompletion& reply, int attempt)
{
    CLOG_INFO(m_logPrefix.c_str(), "Start CorvaneP2P");
    // On attempt 2 the identifier came from the directory and is stored only in m_connectionInfo.
    // Copying the request again would lose it, and the check below would then refuse the connect.
    if (attempt == 1)
        m_connectionInfo = request->connectionInfo;
    auto& info = m_connectionInfo;
    if (info.connectionType != 1 || !EasyConnection::checkProductP2PID(info.productP2PID)) {
        CLOG_ERROR(m_logPrefix.c_str(), "CorvaneDDNS - connectionType isn't CorvaneDDNS or can't connect to Corvane "
                                        "DDNS or productP2PID is invaild.");
        failConnect(reply, ErrorCode::InvalidRequest);
        return;
    }
    CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Connection info ip={}, port={}, productP2PID={}", info.ip,
              info.httpPort, info.productP2PID);
    // Provisional: once a link is opened, afterP2PRelay replaces it with the type the link
    // reports, where 4 stands for a relayed one.
    info.connectedType = 3;
    requestCloudP2PInfo(request, reply, info.productP2PID, attempt);
}

void MorvaxDeviceClientImpl::requestCloudP2PInfo(const std::shared_ptr<DeviceConnectRequest>& request,
                                                 const StrategyCompletion& reply, const std::string& productP2PID,
                                                 int attempt)
{
    CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Try to get P2PInfo from Corvane Cloud");
    // The answer comes on the cloud's own thread: copy and go back to the strand.
    auto onAnswer = [weak = weak_from_this(), strand = m_strand, request, reply,
                     attempt](const Library::CloudErrorCode& code, const Library::CloudP2PInfo& p2pInfo) {
        // Both arguments are references owned by the cloud's call, while the posted task runs
        // later, so the code and the P2P info are copied before posting.
        const int cloudErrorCode = static_cast<int>(code);
        auto copy = std::make_shared<Library::CloudP2PInfo>(p2pInfo);
        if (weak.expired()) {
            answerClientGone(reply);
            return;
        }
        asio::post(strand, [weak, request, reply, attempt, cloudErrorCode, copy] {
            if (auto self = weak.lock())
                self->continueP2P(request, reply, attempt, cloudErrorCode, copy);
            else
                answerClientGone(reply);
        });
    };
    if (!m_cloudService) {
        // A client made without the core's cloud service cannot reach the cloud.
        CLOG_ERROR(m_logPrefix.c_str(), "CorvaneP2P - no cloud service");
        // Sent through onAnswer so that continueP2P judges it like an answer from the cloud.
        // Calling failConnect here would take the DDNS road away from a first attempt.
        onAnswer(Library::CloudErrorCode::CloudRequestFailed, Library::CloudP2PInfo{});
        return;
    }
    m_cloudService->asyncGetP2PInfo({productP2PID, m_connectionInfo.user, m_connectionInfo.password},
                                    std::move(onAnswer));
}

void MorvaxDeviceClientImpl::continueP2P(const std::shared_ptr<DeviceConnectRequest>& request,
                                         const StrategyCompletion& reply, int attempt, int cloudErrorCode,
                                         const std::shared_ptr<Library::CloudP2PInfo>& p2pInfo)
{
    // Zero is success. On a first attempt the cloud's error is only logged, and the caller sees
    // the outcome of the DDNS road. On a second attempt no road is left, so the error is
    // translated and reported.
    if (cloudErrorCode != 0) {
        CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Issued a error in Corvane Cloude. errorCode = {}",
                  cloudErrorCode);
        if (attempt == 1) {
            CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Try to connect a device vis Corvane DDNS.");
            DeviceConnectViaDDNS(request, reply, 2);
            return;
        }
        CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Failed to connect a device.");
        failConnect(reply, CloudErrorToErrorCode(cloudErrorCode));
        return;
    }
    // productP2PID already holds the identifier the cloud was asked for.
    CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - Started to connect a device via P2P");
    auto link = m_easyConnection;
    // The connection record is captured by value and the lambda is mutable, because the call fills
    // its result into that copy off the strand. afterP2PRelay takes the values over on the strand.
    // Without a link object the relay counts as not opened.
    runLookup([reply] { answerClientGone(reply); },
              [link, info = m_connectionInfo, p2pInfo, request, reply, attempt]() mutable -> LookupContinuation {
                  const bool opened = link && link->GetIpAndPortFromP2PServer(info, *p2pInfo);
                  return [=](MorvaxDeviceClientImpl& self) { self.afterP2PRelay(request, reply, attempt, opened, info); };
              });
}

void MorvaxDeviceClientImpl::afterP2PRelay(const std::shared_ptr<DeviceConnectRequest>& request,
                                           const StrategyCompletion& reply, int attempt, bool opened,
                                           const Core::DeviceConnectionInfo& openedInfo)
{
    // Only the fields that describe the opened link are taken over. The rest of m_connectionInfo
    // keeps its values, and a link that failed to open changes nothing.
    if (opened) {
        auto& info = m_connectionInfo;
        info.connectedType = openedInfo.connectedType;
        info.ip = openedInfo.ip;
        info.httpPort = openedInfo.httpPort;
        info.httpsPort = openedInfo.httpsPort;
        info.rtspPort = openedInfo.rtspPort;
        info.isSSL = openedInfo.isSSL;
    }
    // A relayed link goes on only where relaying is allowed, or for a device
    // being added: that one is answered and then disconnected at the end of
    // the connect.
    if (opened && (m_allowRelay || request->isAddDevice || m_connectionInfo.connectedType != 4)) {
        setHttpConnection(m_httpConfigSession, m_connectionInfo, static_cast<int32_t>(m_httpTimeout));
        runConnectSequence(request, reply, p2pFailureHandler(request, reply, attempt));
        return;
    }
    if (opened)
        CLOG_INFO(m_logPrefix.c_str(), "CorvaneP2P - The relay connection is not allowed.");
    auto link = m_easyConnection;
    // Stopping the service can block, so it runs as a lookup, and the next road starts only after
    // it has finished. This also runs when no link was opened.
    runLookup([reply] { answerClientGone(reply); },
              [link, request, reply, attempt]() -> LookupContinuation {
                  if (link)
                      link->StopP2PService();
                  return [=](MorvaxDeviceClientImpl& self) {
                      // If the host is itself a P2P identifier, there is no directory name to look
                      // up, so DDNS is skipped even on a first attempt. A refused relay ends with
                      // the same P2PConnectFailed as one that did not open.
                      if (attempt == 1 && !EasyConnection::checkProductP2PID(self.m_connectionInfo.host)) {
                          CLOG_INFO(self.m_logPrefix.c_str(), "CorvaneP2P - Try to connect a device vis Corvane DDNS.");
                          self.DeviceConnectViaDDNS(request, reply, 2);
                          return;
                      }
                      CLOG_INFO(self.m_logPrefix.c_str(), "CorvaneP2P - Failed to connect a device.");
                      self.failConnect(reply, ErrorCode::P2PConnectFailed);
                  };
              });
}

// Made for the case where the link was opened but the device did not answer the first request over
// it. The caller then gets the sequence's own error, unlike in afterP2PRelay, which reports
// P2PConnectFailed.
MorvaxDeviceClientImpl::ConnectionFailureHandler
MorvaxDeviceClientImpl::p2pFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                          const StrategyCompletion& reply, int attempt)
{
    // The relay stays up here: it is stopped with the client's other sessions.
    return [weak = weak_from_this(), request, reply, attempt](const ErrorCode& error) {
        auto self = weak.lock();
        if (!self) {
            answerClientGone(reply);
            return;
        }
        // The reverse of the test in afterP2PRelay: DDNS is tried only on attempt 1 and with a
        // host that is not a P2P identifier. It starts as attempt 2, so a failure there cannot
        // lead back to P2P.
        if (attempt == 2 || EasyConnection::checkProductP2PID(self->m_connectionInfo.host)) {
            CLOG_INFO(self->m_logPrefix.c_str(), "CorvaneP2P - Failed to connect a device.");
            self->failConnect(reply, error);
            return;
        }
        CLOG_INFO(self->m_logPrefix.c_str(), "CorvaneP2P - Try to connect a device vis Corvane DDNS.");
        self->DeviceConnectViaDDNS(request, reply, 2);
    };
}

} // namespace Corvane::Device
