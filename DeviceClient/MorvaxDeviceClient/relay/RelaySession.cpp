/*
 * Opens a session by exchanging one JSON line each way with the relay peer over TLS, then keeps
 * what it learned in a RelayLink that the session's local servers share. The exchange runs on the
 * caller's thread with an I/O context of its own, so opening blocks until it succeeds, fails or
 * times out. Only a good answer leads to a RelaySession, whose constructor starts the long-lived
 * I/O thread. Servers are then added and removed by the caller, while their network work runs on
 * that thread. Teardown has to stop the servers while the thread still runs.
 */
#include "RelaySession.h"

#include "RelayLog.h"
#include "RelayServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <openssl/ssl.h>

#include <pthread.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace Corvane::Device::Relay {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr auto ExchangeTimeout = std::chrono::seconds(10);

// A missing key reads as an empty string, so open() refuses a missing MQTT_HOST in the same check
// that catches a malformed one.
std::string Param(const std::map<std::string, std::string>& params, const char* key)
{
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::string OpenLine(const RelayLink& link)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    auto member = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    member("op", "open");
    member("uid", link.uid);
    member("authId", link.authId);
    member("authPw", link.authPw);
    writer.EndObject();
    // The newline ends the request; the answer is framed the same way, as one line.
    return std::string(text.GetString(), text.GetSize()) + "\n";
}

// Runs the I/O context until the pending operation ends or the deadline
// passes (then the stream is closed, which ends the operation).
template <class Stream>
void RunBounded(asio::io_context& io, Stream& stream, std::chrono::steady_clock::time_point deadline)
{
    // A context that ran out of work in the previous step stays stopped, and run_until would
    // return at once without this.
    io.restart();
    if (io.run_until(deadline) == 0 && !io.stopped()) {
        boost::system::error_code ignored;
        stream.next_layer().close(ignored);
        // Closing only cancels the operation; its handler still has to run here, while the
        // caller's locals it refers to are alive.
        io.run();
    }
}

} // namespace

// Fills `link` only once the whole answer has passed the checks, so a false return leaves it
// untouched. `refusal` becomes nonzero only for a well-formed answer whose "ok" is false;
// malformed text returns false with 0.
bool RelaySession::readOpenAnswer(const std::string& line, RelayLink& link, int& refusal)
{
    refusal = 0;
    rapidjson::Document doc;
    doc.Parse(line.c_str(), line.size());
    if (doc.HasParseError() || !doc.IsObject())
        return false;
    const auto ok = doc.FindMember("ok");
    if (ok == doc.MemberEnd() || !ok->value.IsBool())
        return false;
    if (!ok->value.GetBool()) {
        const auto error = doc.FindMember("error");
        // A refusal without a usable error number still has to differ from "no refusal".
        // {"ok":false,"error":7} gives 7, while {"ok":false}, an error of 0 or a text error gives
        // 1.
        refusal = error != doc.MemberEnd() && error->value.IsInt() && error->value.GetInt() != 0
                      ? error->value.GetInt()
                      : static_cast<int>(1);
        return false;
    }
    const auto info = doc.FindMember("deviceInfo");
    if (info == doc.MemberEnd() || !info->value.IsString())
        return false;
    const auto direct = doc.FindMember("direct");
    const auto forward = doc.FindMember("forward");
    const bool forwarded = forward != doc.MemberEnd() && forward->value.IsBool() && forward->value.GetBool();
    // An empty "direct" counts as absent, so it is accepted only together with "forward":true.
    const bool hasDirect = direct != doc.MemberEnd() && direct->value.IsString() && direct->value.GetStringLength() > 0;
    // Exactly one of the two ways must be named.
    if (forwarded == hasDirect)
        return false;
    link.deviceInfo.assign(info->value.GetString(), info->value.GetStringLength());
    link.directHost = hasDirect ? std::string(direct->value.GetString(), direct->value.GetStringLength()) : "";
    return true;
}

std::unique_ptr<RelaySession> RelaySession::open(const std::string& uid,
                                                 const std::map<std::string, std::string>& params, int& refusal)
{
    refusal = 0;
    auto link = std::make_shared<RelayLink>();
    link->uid = uid;
    link->authId = Param(params, "MQTT_AUTH_ID");
    link->authPw = Param(params, "MQTT_AUTH_PW");
    const std::string host = Param(params, "MQTT_HOST");
    // Splits at the last colon: "relay:8883" gives host "relay" and port "8883". A value with no
    // colon, ":8883" and "relay:" are all refused below.
    const auto colon = host.rfind(':');
    if (uid.empty() || colon == std::string::npos || colon == 0 || colon + 1 == host.size()) {
        RelayLog(RelayError, "no relay peer to open the session with (MQTT_HOST is not host:port)");
        return nullptr;
    }
    link->relayHost = host.substr(0, colon);
    link->relayPort = host.substr(colon + 1);

    // The relay is always reached over TLS, verified against the trust store
    // given by the caller.
    link->tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    boost::system::error_code ec;
    link->tls->set_verify_mode(asio::ssl::verify_peer);
    link->tls->load_verify_file(Param(params, "TRUST_STORE_FILE"), ec);
    if (ec) {
        RelayLog(RelayError, "cannot read the trust store: " + ec.message());
        return nullptr;
    }

    asio::io_context io;
    asio::ssl::stream<tcp::socket> stream(io, *link->tls);
    SSL_set_tlsext_host_name(stream.native_handle(), link->relayHost.c_str());
    // verify_peer alone checks only the certificate chain; this also requires the certificate to
    // be issued for the relay host.
    stream.set_verify_callback(asio::ssl::host_name_verification(link->relayHost));
    // One deadline covers all steps: if resolving takes 4 of the 10 seconds, connecting,
    // handshake, request and answer share the remaining 6.
    const auto deadline = std::chrono::steady_clock::now() + ExchangeTimeout;

    tcp::resolver resolver(io);
    tcp::resolver::results_type endpoints;
    resolver.async_resolve(link->relayHost, link->relayPort,
                           [&](const boost::system::error_code& e, tcp::resolver::results_type r) {
                               ec = e;
                               endpoints = std::move(r);
                           });
    io.restart();
    if (io.run_until(deadline) == 0 && !io.stopped()) {
        resolver.cancel();
        io.run();
    }
    if (!ec) {
        // Preset before each step, so that a step whose handler has not run counts as failed and
        // the later steps are skipped.
        ec = asio::error::timed_out;
        asio::async_connect(stream.next_layer(), endpoints,
                            [&ec](const boost::system::error_code& e, const tcp::endpoint&) { ec = e; });
        RunBounded(io, stream, deadline);
    }
    if (!ec) {
        ec = asio::error::timed_out;
        stream.async_handshake(asio::ssl::stream_base::client, [&ec](const boost::system::error_code& e) { ec = e; });
        RunBounded(io, stream, deadline);
    }
    // Declared outside the step because async_write does not copy the text; it must outlive the
    // operation.
    const std::string request = OpenLine(*link);
    if (!ec) {
        ec = asio::error::timed_out;
        asio::async_write(stream, asio::buffer(request),
                          [&ec](const boost::system::error_code& e, std::size_t) { ec = e; });
        RunBounded(io, stream, deadline);
    }
    std::string reply;
    if (!ec) {
        ec = asio::error::timed_out;
        // The limit bounds what a peer can make this buffer hold: 64 KiB without a newline ends
        // the read with an error.
        asio::async_read_until(stream, asio::dynamic_buffer(reply, MaxReplyBytes), '\n',
                               [&ec](const boost::system::error_code& e, std::size_t) { ec = e; });
        RunBounded(io, stream, deadline);
    }
    boost::system::error_code ignored;
    // This connection served the opening only; carried connections use sockets of their own.
    stream.next_layer().close(ignored);
    if (ec) {
        RelayLog(RelayError, "cannot open the session of " + uid + " with the relay peer: " + ec.message());
        return nullptr;
    }
    // read_until may have taken bytes beyond the newline, so the text is cut there before parsing.
    // The newline is present, since the read succeeded.
    reply.resize(reply.find('\n'));
    if (!readOpenAnswer(reply, *link, refusal)) {
        RelayLog(RelayError, "the relay peer did not open the session of " + uid + (refusal ? ": error " + std::to_string(refusal) : std::string()));
        return nullptr;
    }
    RelayLog(RelayInfo, "session of " + uid + (link->forwarded() ? " forwarded by the relay peer" : " direct"));
    return std::unique_ptr<RelaySession>(new RelaySession(std::move(link)));
}

// The members are initialised in the order the class declares them: the context, then the work
// guard, then the thread. Without the guard in place, run() would find no work and return before
// the first server starts.
RelaySession::RelaySession(std::shared_ptr<RelayLink> link)
    : m_link(std::move(link))
    , m_work(asio::make_work_guard(m_io))
    , m_thread([this] {
        // Named, so its share of the process's time can be told apart.
        pthread_setname_np(pthread_self(), "relay-session");
        m_io.run();
    })
{
}

// Each server's stop() waits for the I/O thread, so the servers go first, while run() is still
// active. Only then is the context stopped, and the join makes sure the thread has left m_io
// before it is destroyed.
RelaySession::~RelaySession()
{
    for (auto& server : m_servers)
        server->stop();
    m_servers.clear();
    m_work.reset();
    m_io.stop();
    if (m_thread.joinable())
        m_thread.join();
}

// The session keeps ownership; the returned pointer is valid until stopServer() or the session's
// end. A server that fails to start is not added to the list.
RelayServer* RelaySession::startServer(uint16_t localPort, uint16_t devicePort)
{
    auto server = std::make_shared<RelayServer>(m_io, m_link, localPort, devicePort);
    if (!server->start())
        return nullptr;
    m_servers.push_back(server);
    return server.get();
}

bool RelaySession::stopServer(RelayServer* server)
{
    // Compares addresses only, so a pointer to a server already removed is not followed.
    const auto it = std::find_if(m_servers.begin(), m_servers.end(),
                                 [server](const std::shared_ptr<RelayServer>& s) { return s.get() == server; });
    if (it == m_servers.end())
        return false;
    (*it)->stop();
    m_servers.erase(it);
    return true;
}

} // namespace Corvane::Device::Relay
