#include "InitPassword.h"

#include "DiscoveryDatagram.h"

#include <Crypto/PasswordDigest.h>
#include <ErrorCodeText.h>
#include <Log.h>
#include <SecurityManager.h>
#include <WeakCallback.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;

InitPassword::InitPassword(asio::io_context& ioContext, DiscoveryTransport transport,
                           std::shared_ptr<DiscoveryReceiver> receiver)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_sockets(m_strand, std::move(transport), std::move(receiver))
{
    CLOG_INFO(LogTag::Service, "Create a new Init Password instance");
}

InitPassword::~InitPassword()
{
    CLOG_INFO(LogTag::Service, "Destroy a Init Password instance");
}

void InitPassword::Start(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler)
{
    asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
        RequestRsaKey(request, handler);
    }));
}

void InitPassword::Cancel()
{
    CLOG_DEBUG(LogTag::Service, "Cancel all task");
    m_sockets.Close();
}

void InitPassword::RequestRsaKey(const std::shared_ptr<InitDevicePasswordRequest>& request,
                                 const ResponseHandler& handler)
{
    if (!request || request->macAddress.empty()) {
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }
    const std::string mac = request->macAddress;
    Answer(mac, ErrorCode::NoResponse); // an older request to the same device is superseded

    Pending pending{request, handler, std::make_shared<asio::steady_timer>(m_strand), m_nextId++};
    pending.timer->expires_after(m_sockets.transport().answerTimeout);
    pending.timer->async_wait(asio::bind_executor(
        m_strand, weak_callback(shared_from_this(), [this, mac, id = pending.id](const boost::system::error_code& ec) {
            const auto it = m_pending.find(mac);
            if (ec || it == m_pending.end() || it->second.id != id)
                return;
            CLOG_WARN(LogTag::Service, "InitPassword: no answer from mac={}", mac);
            Answer(mac, ErrorCode::NoResponse);
        })));
    m_pending.emplace(mac, std::move(pending));
    if (!EnsureReceiving()) {
        Answer(mac, ErrorCode::NetworkError);
        return;
    }
    m_sockets.SendFromEverySource(Discovery::MakeRsaKeyRequest(), "Send ip rsa key for morvax device with ip={}",
                                  "Send rsa key message failed, ip={}, ec={}");
}

bool InitPassword::EnsureReceiving()
{
    if (m_sockets.listening())
        return true;
    std::string error;
    const bool listening = m_sockets.Listen(
        weak_callback(shared_from_this(),
                      [this](const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram) {
                          OnDatagram(ec, datagram);
                      }),
        error);
    if (!listening)
        CLOG_WARN(LogTag::Service, "Can not open init password receive socket, port={}, what={}",
                  m_sockets.transport().replyPort, error);
    return listening;
}

void InitPassword::SendPassword(Pending& pending, const std::string& publicKey)
{
    const std::string mac = pending.request->macAddress;
    const std::string cipher = SecurityManager::EncryptPassword(publicKey, pending.request->password);
    // Without a cipher text there is nothing worth sending: the device would
    // only be asked to take an empty password.
    if (cipher.empty()) {
        CLOG_WARN(LogTag::Service, "InitPassword: the password for mac={} could not be encrypted", mac);
        Answer(mac, ErrorCode::InvalidRequest);
        return;
    }
    const auto frame = Discovery::MakePasswordRequest(mac, Base64Encode(cipher));
    if (!frame) {
        CLOG_WARN(LogTag::Service, "InitPassword: the encrypted password for mac={} does not fit the request", mac);
        Answer(mac, ErrorCode::InvalidRequest);
        return;
    }
    pending.passwordSent = true;
    m_sockets.SendFromEverySource(*frame, "Send ip password setting for morvax device with ip={}",
                                  "Send password setting message failed, ip={}, ec={}");
}

void InitPassword::Answer(const std::string& macAddress, ErrorCode code)
{
    const auto it = m_pending.find(macAddress);
    if (it == m_pending.end())
        return;
    auto handler = std::move(it->second.handler);
    it->second.timer->cancel();
    m_pending.erase(it);
    if (m_pending.empty())
        Cancel();
    auto response = std::make_shared<ResponseBase>();
    response->errorCode = code;
    CLOG_DEBUG(LogTag::Service, "Password Setting {}", ErrorCodeToString(code));
    Reply(handler, response);
}

void InitPassword::OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram)
{
    if (ec) {
        CLOG_WARN(LogTag::Service, "Failed to receive morvax rsa key message, what={}", ec.message());
        while (!m_pending.empty())
            Answer(m_pending.begin()->first, ErrorCode::NetworkError);
        Cancel();
        return;
    }
    const auto reply = Discovery::ParsePasswordReply(datagram.data, datagram.length);
    using Kind = Discovery::PasswordReply::Kind;
    const auto it = m_pending.find(reply.macAddress);
    if (it == m_pending.end())
        return; // another device's answer, or not an answer of this exchange
    if (reply.kind == Kind::Key && !it->second.passwordSent)
        SendPassword(it->second, reply.publicKey);
    else if (reply.kind == Kind::Applied || reply.kind == Kind::Refused)
        Answer(reply.macAddress, reply.kind == Kind::Applied ? ErrorCode::Success : ErrorCode::InvalidRequest);
}

} // namespace Corvane::Core
