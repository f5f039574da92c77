/*
 * Asks the partner SIP daemon on the loopback address for a device's local ports, starting the
 * daemon first when needed. GetPort runs CheckAndRunDaemon, sends a request from BuildMessage and
 * hands the answer to ParseResponse. Disconnect later sends the MAC that GetPort remembered, over
 * a connection of its own. The time-out and the program folder are process-wide settings behind
 * one mutex, and an object copies the time-out when it is built.
 */
#include "Z4Sip.h"

#include "BoundedExchange.h"
#include "MacTextToBytes.h"

#include "Log.h"
#include "Utility/PathUtility.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace Corvane::Library {

namespace {

constexpr const char* Tag = "[Z4-SIP] ";
constexpr std::size_t ReceiveCapacity = 1024;

// Guards TimeoutSetting and ProgramFolderSetting, which hand out bare references: hold it for as
// long as such a reference is in use.
std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::chrono::milliseconds& TimeoutSetting()
{
    static std::chrono::milliseconds timeout{10000};
    return timeout;
}
std::string& ProgramFolderSetting()
{
    static std::string folder;
    return folder;
}

// Low byte first, whatever the machine's own byte order: 0x43 0x46 gives 0x4643, which is 17987.
// The caller makes sure that two bytes are there.
uint16_t LittleEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Starts `program` with `args` in a session of its own, detached from this
// process (it outlives us, and no zombie is left behind). True when the
// program was executed.
bool StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    // Built before the fork: in a process with several threads the child may use only
    // async-signal-safe calls until the exec, and growing a vector allocates.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int report[2];
    // Close-on-exec makes a successful exec visible: the kernel then closes the last write end and
    // the parent's read returns 0.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The second fork lets the first child end at once, so the parent reaps it without waiting
        // for the daemon. Its exit status 1 reports that this fork failed.
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        // None of our sockets or files go with it, but the report pipe.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != report[1])
                ::close(fd);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit then skips the exit handlers and stdio buffers
        // copied from the parent.
        const char failed = 1;
        (void)!::write(report[1], &failed, 1);
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent's own write end had to be closed first; with it open, the read below would block
    // after a good exec.
    int status = 0;
    ::waitpid(child, &status, 0);
    char failed = 0;
    // The pipe closes at the exec (true) or carries one byte (false).
    const ssize_t n = ::read(report[0], &failed, 1);
    ::close(report[0]);
    // Both tests are needed. After a failed second fork the pipe also closes without a byte, and
    // only the exit status tells; after a failed exec the status is 0 but n is 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

} // namespace

void Z4Sip::SetExchangeTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    TimeoutSetting() = timeout;
}

Z4Sip::Z4Sip(boost::asio::io_context& ioContext, uint16_t daemonPort)
    : m_ioContext(ioContext)
    , m_daemonPort(daemonPort)
{
    // Copied once, so a later SetExchangeTimeout reaches new objects only.
    std::lock_guard<std::mutex> lock(SettingsMutex());
    m_timeout = TimeoutSetting();
}

Z4Sip::~Z4Sip() = default;

std::vector<uint8_t> Z4Sip::BuildMessage(uint16_t type, const std::array<uint8_t, 6>& mac)
{
    // Numbers go out low byte first: a connect request starts 06 00 0A 00, and with the six MAC
    // bytes it is 10 bytes long.
    std::vector<uint8_t> message{static_cast<uint8_t>(type & 0xFF), static_cast<uint8_t>(type >> 8), 10, 0};
    message.insert(message.end(), mac.begin(), mac.end());
    return message;
}

Z4SipResponse Z4Sip::ParseResponse(const uint8_t* data, std::size_t size)
{
    Z4SipResponse response;
    // A reply too short to hold its fields carries no result.
    if (size < 10 || LittleEndian16(data) != ConnectResponse)
        return response;
    response.valid = true;
    response.http = LittleEndian16(data + 4);
    response.https = LittleEndian16(data + 6);
    // The signed cast turns the bytes FF FF into -1, the type that GetPort reports as a failure.
    response.connectionType = static_cast<int16_t>(LittleEndian16(data + 8));
    return response;
}

void Z4Sip::SetProgramFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    ProgramFolderSetting() = folder;
}

std::string Z4Sip::DaemonPath()
{
    {
        std::lock_guard<std::mutex> lock(SettingsMutex());
        if (!ProgramFolderSetting().empty())
            return ProgramFolderSetting() + "/Z4/Z4SipDaemon/" + DaemonName;
    }
    std::error_code ec;
    // Names the running program whatever the working directory is; if the link cannot be read, the
    // path becomes relative to the working directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : exe.parent_path()).string() + "/Z4/Z4SipDaemon/" + DaemonName;
}

bool Z4Sip::GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& connectionType)
{
    using boost::asio::ip::tcp;
    CheckAndRunDaemon();

    BoundedExchange exchange(m_timeout);
    const auto ec = exchange.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), m_daemonPort));
    if (ec)
        CLOG_ERROR(Tag, "Connection failed - error No: {}, Message: {}", ec.value(), ec.message());
    else
        CLOG_INFO(Tag, "Connection success");

    CLOG_INFO(Tag, "SIP connnect 1");
    std::array<uint8_t, 6> macBytes{};
    MacTextToBytes(mac, macBytes);
    exchange.send(BuildMessage(ConnectRequest, macBytes));
    CLOG_INFO(Tag, "SIP connnect 2");

    std::vector<uint8_t> received;
    const auto receiveError = exchange.receive(ReceiveCapacity, received);
    CLOG_INFO(Tag, "SIP connnect 3");
    if (receiveError) {
        if (receiveError == boost::asio::error::eof)
            CLOG_ERROR(Tag, "Disconnected with server");
        else
            CLOG_ERROR(Tag, "Receive error - error No: {}, Message: {}", receiveError.value(), receiveError.message());
        exchange.close();
        return false;
    }
    // Remembered for Disconnect once a reply has arrived, even one that ParseResponse rejects; a
    // failed receive keeps the earlier MAC.
    m_mac = mac;
    const Z4SipResponse response = ParseResponse(received.data(), received.size());
    // A rejected reply leaves the caller's variables alone, so the result below is false only
    // because the caller passed -1 in.
    if (response.valid) {
        CLOG_INFO(Tag, "SIP connect response: {}, {}, {}", response.http, response.https, response.connectionType);
        http = response.http;
        https = response.https;
        connectionType = response.connectionType;
    }
    exchange.close();
    CLOG_INFO(Tag, "Z4Sip::GetPort: mac{}, http{}, https{}", mac, http, https);
    return connectionType != -1;
}

void Z4Sip::Disconnect()
{
    using boost::asio::ip::tcp;
    BoundedExchange exchange(m_timeout);
    const auto ec = exchange.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), m_daemonPort));
    if (ec)
        CLOG_ERROR(Tag, "Connection failed - error No: {}, Message: {}", ec.value(), ec.message());
    else
        CLOG_INFO(Tag, "Connection success");
    CLOG_INFO(Tag, "SIP disconnect 1");
    std::array<uint8_t, 6> macBytes{};
    MacTextToBytes(m_mac, macBytes);
    exchange.send(BuildMessage(DisconnectRequest, macBytes));
    CLOG_INFO(Tag, "SIP disconnect 2");
    exchange.close();
}

void Z4Sip::CheckAndRunDaemon()
{
    if (IsDaemonAlive())
        return;
    CLOG_INFO(Tag, "Daemon is not alive.");
    const std::string logFolder = GetAppDocumentsPath().toStdString() + "/logs";
    const std::string program = DaemonPath();
    CLOG_INFO(Tag, "dir[{}] log dir[{}] server port[{}]", program, logFolder, m_daemonPort);
    // The argument order is fixed: log folder, then port. The result tells that the exec
    // succeeded, not that the daemon is listening yet.
    const bool started = StartDetached(program, {logFolder, std::to_string(m_daemonPort)});
    CLOG_INFO(Tag, "Daemon execute result: {}", started);
}

// A process may end between two steps of this walk; its failed stat or read then just skips it. If
// /proc cannot be opened, the loop has no entries and the answer is false.
bool IsDaemonAlive()
{
    std::error_code ec;
    const uid_t self = ::getuid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != self)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        // The kernel cuts this name to 15 characters. DaemonName has 11, so the comparison works;
        // a name over 15 would not match.
        if (!std::getline(comm, command) || command != Z4Sip::DaemonName)
            continue;
        // A daemon that has ended but is not yet reaped is no daemon.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The line looks like "123 (Z4SipDaemon) S 1". The name may itself contain ')', so the
        // last one counts, and the state letter stands two characters after it.
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            continue;
        return true;
    }
    return false;
}

} // namespace Corvane::Library
