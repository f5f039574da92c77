#include "IpSetting.h"

#include "DiscoveryDatagram.h"

#include <Log.h>
#include <Responses/ServiceDeviceResponses.h>
#include <WeakCallback.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>

namespace Corvane::Core {

namespace asio = boost::asio;

namespace {
std::shared_ptr<IpSettingDeviceResponse> MakeResponse(ErrorCode code)
{
    auto response = std::make_shared<IpSettingDeviceResponse>();
    response->errorCode = code;
    return response;
}
} // namespace

IpSetting::IpSetting(asio::io_context& ioContext, DiscoveryTransport transport,
                     std::shared_ptr<DiscoveryReceiver> receiver)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_sockets(m_strand, std::move(transport), std::move(receiver))
{
    CLOG_INFO(LogTag::Service, "Create a new Ip Setting instance");
}

IpSetting::~IpSetting()
{
    CLOG_INFO(LogTag::Service, "Destroy a IpSetting instance");
}

void IpSetting::Start(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "Start IpSetting Change");
    asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
        SendIpSetting(request, handler);
    }));
}

void IpSetting::Cancel()
{
    CLOG_DEBUG(LogTag::Service, "Cancel all task");
    m_sockets.Close();
}

void IpSetting::SendIpSetting(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler)
{
    const auto frame = request ? Discovery::MakeIpSettingRequest(request->ipSetting) : std::nullopt;
    if (!frame || request->ipSetting.macAddress.empty()) {
        CLOG_WARN(LogTag::Service, "IpSetting refused: a text does not fit its field or the MAC address is empty");
        Reply(handler, MakeResponse(ErrorCode::InvalidRequest));
        return;
    }
    const std::string mac = request->ipSetting.macAddress;
    Answer(mac, MakeResponse(ErrorCode::NoResponse)); // an older request to the same device is superseded

    Pending pending{request, handler, std::make_shared<asio::steady_timer>(m_strand), m_nextId++};
    pending.timer->expires_after(m_sockets.transport().answerTimeout);
    pending.timer->async_wait(asio::bind_executor(
        m_strand, weak_callback(shared_from_this(), [this, mac, id = pending.id](const boost::system::error_code& ec) {
            const auto it = m_pending.find(mac);
            if (ec || it == m_pending.end() || it->second.id != id)
                return;
            CLOG_WARN(LogTag::Service, "IpSetting: no answer from mac={}", mac);
            Answer(mac, MakeResponse(ErrorCode::NoResponse));
        })));
    m_pending.emplace(mac, std::move(pending));

    if (!m_sockets.listening()) {
        std::string error;
        const bool listening = m_sockets.Listen(
            weak_callback(shared_from_this(),
                          [this](const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram) {
                              OnDatagram(ec, datagram);
                          }),
            error);
        if (!listening) {
            CLOG_WARN(LogTag::Service, "Can not open ip setting receive socket, port={}, what={}",
                      m_sockets.transport().replyPort, error);
            Answer(mac, MakeResponse(ErrorCode::NetworkError));
            return;
        }
    }
    m_sockets.SendFromEverySource(*frame, "Send ip broadcast for morvax device with ip={}",
                                  "Send ipSetting message failed, ip={}, ec={}");
}

void IpSetting::Answer(const std::string& macAddress, const std::shared_ptr<IpSettingDeviceResponse>& response)
{
    const auto it = m_pending.find(macAddress);
    if (it == m_pending.end())
        return;
    auto handler = std::move(it->second.handler);
    it->second.timer->cancel();
    m_pending.erase(it);
    if (m_pending.empty())
        Cancel();
    Reply(handler, response);
}

void IpSetting::OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram)
{
    if (ec) {
        CLOG_WARN(LogTag::Service, "Failed to receive morvax discovery message, what={}", ec.message());
        // Nothing more can arrive: every waiting caller is told so.
        while (!m_pending.empty())
            Answer(m_pending.begin()->first, MakeResponse(ErrorCode::NetworkError));
        Cancel();
        return;
    }
    const auto reply = Discovery::ParseIpSettingReply(datagram.data, datagram.length);
    using Kind = Discovery::IpSettingReply::Kind;
    if (reply.kind == Kind::Report) {
        auto response = MakeResponse(ErrorCode::Success);
        response->ipSetting = reply.result;
        Answer(reply.macAddress, response);
    } else if ((reply.kind == Kind::AuthFailed || reply.kind == Kind::Invalid) && !m_pending.empty()) {
        // Devices do not name themselves reliably in a refusal: it ends the
        // request sent last, whatever MAC address it carries.
        const auto latest = std::max_element(m_pending.begin(), m_pending.end(), [](const auto& a, const auto& b) {
            return a.second.id < b.second.id;
        });
        Answer(latest->first, MakeResponse(reply.kind == Kind::AuthFailed ? ErrorCode::AuthenticationFailed
                                                                           : ErrorCode::InvalidRequest));
    }
}

} // namespace Corvane::Core
