/*
 * Asks a directory server over TCP where a registered device can be reached, and turns host names
 * and URL hosts into address text. GetAddress resolves the configured directory host and tries its
 * two ports in turn through GetDDNSAddress, which connects, sends one request, reads one reply and
 * lets ParseResponse split it into named values. The connect, the send and the read each get the
 * full time limit, on an I/O context private to the exchange. Directory host and time limit are
 * shared by the whole process and guarded by one mutex.
 */
#include "UmbrixDDNS.h"

#include "Log.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Corvane::Device {

namespace {
constexpr const char* Tag = "[UmbrixDDNS] ";

// The mutex and both settings are function-local statics, created on first use, so a setter may
// run even while other files' globals are still being initialised.
std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Gives out a reference to the shared string: hold SettingsMutex for as long as the result is
// used. The same goes for TimeoutSetting.
std::string& DirectoryHostSetting()
{
    static std::string host;
    return host;
}
std::chrono::milliseconds& TimeoutSetting()
{
    static std::chrono::milliseconds timeout{10000};
    return timeout;
}

// Runs the I/O of one exchange on its own context for at most `timeout`;
// a step still pending then is cancelled and reported as timed out.
void RunBounded(boost::asio::io_context& io, boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds timeout,
                boost::system::error_code& ec)
{
    // A context that ran out of work in the step before stays stopped, and run_for would then
    // return at once without doing the new step.
    io.restart();
    io.run_for(timeout);
    // The context stops by itself once the pending step has completed, so a context still running
    // here means that the time ran out.
    if (!io.stopped()) {
        boost::system::error_code ignored;
        socket.close(ignored);
        // Closing the socket only cancels the step; its handler still has to run, because it
        // writes through a reference to the caller's local variable. The error code is set after
        // that, so the caller sees timed_out and not the handler's "aborted".
        io.run();
        ec = boost::asio::error::timed_out;
    }
}

constexpr std::string_view kBlank = " \t\r\n\v\f";

// Cuts blanks at both ends and keeps those inside: " a b\r" becomes "a b". Text of blanks alone
// gives an empty string.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

void UmbrixDDNS::SetDirectoryHost(const std::string& host)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    DirectoryHostSetting() = host;
}

// Returns a copy, so the caller can use it after the lock is gone while another thread sets a new
// host.
std::string UmbrixDDNS::DirectoryHost()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return DirectoryHostSetting();
}

void UmbrixDDNS::SetExchangeTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    TimeoutSetting() = timeout;
}

std::chrono::milliseconds UmbrixDDNS::ExchangeTimeout()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return TimeoutSetting();
}

// The empty line ends the request, and the reply is read up to the same mark. For the id "A1" the
// lines are "DIRGETSVRINFO KRTQ/0.3", "ID: A1" and an empty one.
std::string UmbrixDDNS::BuildRequest(const std::string& id)
{
    return "DIRGETSVRINFO KRTQ/0.3\r\nID: " + id + "\r\n\r\n";
}

UmbrixDDNS::UmbrixDDNS(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
    CLOG_INFO(Tag, "Create a new UmbrixDDNS instance");
}

UmbrixDDNS::~UmbrixDDNS()
{
    CLOG_INFO(Tag, "Destroy a UmbrixDDNS instance");
}

bool UmbrixDDNS::GetAddress(const std::string& id, std::string& ip, uint16_t& port, std::string& productP2PID,
                            int& status)
{
    CLOG_INFO(Tag, "UmbrixDDNS::GetAddress {} ", id);
    const std::string host = DirectoryHost();
    std::string server;
    if (host.empty() || !GetUrlAddress(host, server)) {
        status = StatusUnresolved;
        return false;
    }
    if (GetDDNSAddress(server, DirectoryPort, id, ip, port, productP2PID, status))
        return true;
    // Reached after every kind of failure on the first port, a refusal by the directory included;
    // the status the caller gets is then that of this second query.
    return GetDDNSAddress(server, SecondDirectoryPort, id, ip, port, productP2PID, status);
}

bool UmbrixDDNS::GetDDNSAddress(const std::string& server, uint16_t serverPort, const std::string& id,
                                std::string& ip, uint16_t& port, std::string& productP2PID, int& status)
{
    namespace asio = boost::asio;
    using asio::ip::tcp;
    // Set first, so that the early return after a failed connect already reports the directory as
    // unreachable.
    status = StatusUnresolved;
    // Read once, so all steps of this exchange use the same limit. With 10 s, one port can take up
    // to 30 s: connect, send and reply.
    const auto timeout = ExchangeTimeout();

    // Each exchange runs on a context of its own so that it can be bounded
    // in time without touching the device client's context.
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    // Accepts only a literal address without brackets, never a host name; the caller resolves the
    // name first. A parse error skips the connect and ends in the failure branch below.
    const auto address = asio::ip::make_address(server, ec);
    if (!ec) {
        socket.async_connect(tcp::endpoint(address, serverPort), [&ec](const boost::system::error_code& e) { ec = e; });
        RunBounded(io, socket, timeout, ec);
    }
    if (ec) {
        CLOG_INFO(Tag, "UmbrixDDNS::GetAddress connect_error.value({}) connect_error.message({}) ", ec.value(),
                  ec.message());
        boost::system::error_code ignored;
        socket.close(ignored);
        return false;
    }

    const std::string request = BuildRequest(id);
    CLOG_INFO(Tag, "UmbrixDDNS::GetAddress Connect IP:{}, PORT:{}, Request:{}", server, serverPort, request);
    boost::system::error_code writeError;
    asio::async_write(socket, asio::buffer(request),
                      [&writeError](const boost::system::error_code& e, std::size_t) { writeError = e; });
    // A failed send is logged but does not end the exchange; the outcome is decided by the read
    // that follows.
    RunBounded(io, socket, timeout, writeError);
    if (writeError)
        CLOG_INFO(Tag, "UmbrixDDNS::GetAddress SendMessage write_error.value({}) write_error.message({}) ",
                  writeError.value(), writeError.message());
    else
        CLOG_INFO(Tag, "UmbrixDDNS::GetAddress SendMessage");

    try {
        asio::streambuf buffer(MaxReplyBytes);
        boost::system::error_code readError;
        asio::async_read_until(socket, buffer, "\r\n\r\n",
                               [&readError](const boost::system::error_code& e, std::size_t) { readError = e; });
        RunBounded(io, socket, timeout, readError);
        // The buffer refuses to grow past MaxReplyBytes, and async_read_until reports not_found
        // when it is full without the end mark. A connection closed before the mark is an ordinary
        // read error instead.
        if (readError == asio::error::not_found)
            throw std::runtime_error("reply without an end within " + std::to_string(MaxReplyBytes) + " bytes");
        if (readError)
            throw boost::system::system_error(readError);

        std::istream stream(&buffer);
        std::unordered_map<std::string, std::string> response;
        ParseResponse(stream, response);
        // A name absent from the reply reads as an empty string, so the checks below need no
        // separate test for presence.
        auto value = [&response](const char* name) {
            const auto it = response.find(name);
            return it == response.end() ? std::string() : Trimmed(it->second);
        };
        const std::string replyIp = value("ip");
        const std::string webPort = value("web_port");
        const std::string replyStatus = value("status");
        const std::string description = value("description");
        CLOG_INFO(Tag, "UmbrixDDNS::GetDDNSAddress() Response : ip={} port={} status={} productP2PID={}", replyIp,
                  webPort, replyStatus, description);
        boost::system::error_code ignored;
        socket.close(ignored);

        // All four conditions must hold. A reply with status 200 but no address, or with port "0",
        // falls through and returns false with status 200, so callers must go by the return value
        // and not by the status alone.
        if (replyStatus == "200" && !webPort.empty() && webPort != "0" && !replyIp.empty()) {
            ip = replyIp;
            // A port that does not fit 16 bits is an error, never its low bits.
            port = boost::lexical_cast<uint16_t>(webPort);
            productP2PID = description;
            status = 200;
            return true;
        }
        // Passes on the directory's own code, for example 400. A missing or non-numeric status
        // makes the cast throw, and the handler below turns that into StatusUnresolved.
        status = boost::lexical_cast<int>(replyStatus);
        return false;
    } catch (const std::exception& error) {
        CLOG_ERROR(Tag, "UmbrixDDNS::GetDDNSAddress() exception = {}", error.what());
        status = StatusUnresolved;
        boost::system::error_code ignored;
        socket.close(ignored);
        return false;
    }
}

void UmbrixDDNS::ParseResponse(std::istream& stream, std::unordered_map<std::string, std::string>& response)
{
    std::string line;
    while (std::getline(stream, line)) {
        CLOG_INFO(Tag, "UmbrixDDNS::GetDDNSAddress() dataTemp= {}", line);
        // The status line is known by its first four characters. "KRTQ/0.3 200 OK" splits into
        // three tokens, of which the second, "200", is stored; a line with fewer than three tokens
        // stores no status.
        if (line.compare(0, 4, "KRTQ") == 0) {
            std::vector<std::string> tokens;
            std::size_t start = 0;
            while (true) {
                // Each blank separates, so two blanks in a row yield an empty token between them.
                const auto next = line.find_first_of(" \t", start);
                tokens.push_back(line.substr(start, next == std::string::npos ? std::string::npos : next - start));
                if (next == std::string::npos)
                    break;
                start = next + 1;
            }
            if (tokens.size() >= 3)
                response.emplace("status", tokens[1]);
            continue;
        }
        // Only the first colon separates, so a value may hold colons itself: "IP: fe80::1" gives
        // "ip" and "fe80::1".
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = Trimmed(line.substr(0, colon));
        boost::algorithm::to_lower(name);
        // emplace keeps an existing entry, so the first value of a name wins and a later "Status:"
        // line cannot replace the code from the status line.
        response.emplace(std::move(name), Trimmed(line.substr(colon + 1)));
    }
}

// Yields the address without brackets, the form GetDDNSAddress can parse. address_configured
// leaves out address families for which this machine has no address of its own.
bool UmbrixDDNS::GetUrlAddress(const std::string& host, std::string& address)
{
    CLOG_INFO(Tag, "UmbrixDDNS::GetUrlAddress url:{} ", host);
    boost::system::error_code ec;
    boost::asio::ip::tcp::resolver resolver(m_ioContext);
    const auto results =
        resolver.resolve(host, "", boost::asio::ip::resolver_base::address_configured, ec);
    if (ec || results.empty())
        return false;
    address = results.begin()->endpoint().address().to_string();
    CLOG_INFO(Tag, "UmbrixDDNS::GetUrlAddress ip:{} ", address);
    return true;
}

bool UmbrixDDNS::GetUrlAddress(const std::string& url, std::string& address, bool isSSL)
{
    std::string host = UrlHost(url);
    if (host.empty()) {
        CLOG_ERROR(Tag, "GetUrlAddress :: no host in url={}", url);
        return false;
    }
    if (host.front() == '[' && host.back() == ']') {
        // Already an address.
        address = host;
        return true;
    }
    boost::system::error_code ec;
    boost::asio::ip::tcp::resolver resolver(m_ioContext);
    const auto results = resolver.resolve(host, isSSL ? "https" : "http", ec);
    if (ec || results.empty()) {
        CLOG_ERROR(Tag, "GetUrlAddress :: failed to resolve host={}, error={}", host, ec.message());
        return false;
    }
    const auto resolved = results.begin()->endpoint().address();
    // An IPv6 address gets brackets so that a port can follow it without its colons being misread.
    address = resolved.is_v6() ? "[" + resolved.to_string() + "]" : resolved.to_string();
    CLOG_INFO(Tag, "GetUrlAddress :: host={}, address={}", host, address);
    return true;
}

std::string UrlHost(const std::string& url)
{
    std::string rest = url;
    // Surrounding blanks are typing noise.
    const auto first = rest.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    rest = rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1);

    const auto scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = boost::algorithm::to_lower_copy(rest.substr(0, scheme));
        const bool plainName = !name.empty()
            && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
        if (plainName)
            rest = rest.substr(scheme + 3);
    }
    // The authority ends at the path, query or fragment.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last "@" counts, so a password may contain one. An "@" in the path does no harm, because
    // the path is already gone.
    const auto at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);
    if (rest.empty())
        return {};
    // Whatever follows the closing bracket, such as a port, is dropped; an opening bracket without
    // its partner means no host.
    if (rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos)
            return {};
        return rest.substr(0, close + 1);
    }
    // A bare IPv6 literal (more than one colon) has no port part.
    if (std::count(rest.begin(), rest.end(), ':') > 1)
        return rest;
    return rest.substr(0, rest.find(':'));
}

} // namespace Corvane::Device
