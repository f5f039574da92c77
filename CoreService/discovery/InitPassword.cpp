#include "InitPassword.h"

#include "DiscoveredAddressBook.h"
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

InitPassword::InitPassword(asio::io_context& ioContext, std::shared_ptr<const DiscoveredAddressBook> addressBook,
                           DiscoveryTransport transport)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_addressBook(std::move(addressBook))
    , m_sockets(m_strand, std::move(transport))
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
    if (m_sockets.receiveSocket())
        return true;
    std::string error;
    if (!m_sockets.OpenReceiveSocket(error)) {
        CLOG_WARN(LogTag::Service, "Can not open init password receive socket, port={}, what={}",
                  m_sockets.transport().replyPort, error);
        return false;
    }
    asyncRecvRsaKey();
    return true;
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

void InitPassword::asyncRecvRsaKey()
{
    m_sockets.ReceiveOne(weak_callback(
        shared_from_this(), [this](const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram) {
                if (ec) {
                    CLOG_WARN(LogTag::Service, "Failed to receive morvax rsa key message, what={}", ec.message());
                    while (!m_pending.empty())
                        Answer(m_pending.begin()->first, ErrorCode::NetworkError);
                    return;
                }
                const auto reply = Discovery::ParsePasswordReply(datagram.data, datagram.length);
                using Kind = Discovery::PasswordReply::Kind;
                const auto it = m_pending.find(reply.macAddress);
                if (reply.kind == Kind::Key && it != m_pending.end() && !it->second.passwordSent) {
                    const auto expected = m_addressBook ? m_addressBook->AddressOf(reply.macAddress) : std::nullopt;
                    const std::string from = datagram.sender.address().to_string();
                    if (expected && *expected == from) {
                        SendPassword(it->second, reply.publicKey);
                    } else {
                        CLOG_WARN(LogTag::Service,
                                  "InitPassword: key for mac={} came from {}, not from its discovered address {}",
                                  reply.macAddress, from, expected.value_or("(none)"));
                    }
                } else if ((reply.kind == Kind::Applied || reply.kind == Kind::Refused) && it != m_pending.end()) {
                    Answer(reply.macAddress,
                           reply.kind == Kind::Applied ? ErrorCode::Success : ErrorCode::InvalidRequest);
                }
                asyncRecvRsaKey();
        }));
}

} // namespace Corvane::Core
