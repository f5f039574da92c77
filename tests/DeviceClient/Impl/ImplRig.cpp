/*
 * Runs the emulator as a child process, points a client at it and records what the client calls
 * back. The emulator's port and arguments are fixed once in the constructor, so a stop and start
 * brings back the same peer; tests steer it through a fault file and observe it through its
 * journal, both in the rig's temporary directory. Client state is set and read on the client's
 * strand, while the test thread blocks for the result. The recorders' handlers capture the
 * recorder itself, so it has to outlive the client that calls them.
 */
#include "ImplRig.h"

#include "../http/HttpPeers.h"

#include "cgis/NameValueText.h"

#include <QJsonDocument>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace CorvaneTest::Impl {

using namespace Corvane;
using namespace Corvane::Device;

ImplEmulator::ImplEmulator(std::vector<std::string> extraArgs, bool tls)
    : m_tls(tls)
{
    m_port = FreeTcpPort();
    WriteFile(m_dir.file("password"), Http::Password);
    m_argv = {Http::PythonPath(), SourceDir() + "/tests/emulator/emulator.py", "--host", "127.0.0.1", "--port",
              std::to_string(m_port), "--journal", m_dir.file("journal.jsonl"), "--user", Http::User,
              "--password-file", m_dir.file("password"), "--fault-file", m_dir.file("faults.json")};
    if (tls) {
        const auto& pki = Http::TestPki::Get();
        m_argv.insert(m_argv.end(), {"--tls-cert", pki.serverCert, "--tls-key", pki.serverKey});
    }
    m_argv.insert(m_argv.end(), extraArgs.begin(), extraArgs.end());
    start();
}

ImplEmulator::~ImplEmulator()
{
    stop();
}

void ImplEmulator::stop()
{
    m_process.reset();
}

void ImplEmulator::start()
{
    // A restart needs stop() first: the new child is created before the assignment destroys the
    // old one, and both would use the same port.
    m_process = std::make_unique<ChildProcess>(m_argv, m_dir.file("emulator.log"));
    if (!WaitForPort("127.0.0.1", m_port, std::chrono::seconds(15)))
        throw std::runtime_error("emulator did not start: " + ReadFile(m_dir.file("emulator.log")));
}

void ImplEmulator::setFaults(const std::string& json)
{
    const std::string temp = m_dir.file("faults.tmp");
    WriteFile(temp, json);
    // Renaming within one directory replaces the file in a single step on POSIX, so a reader finds
    // either the old faults or the new ones, not half-written JSON.
    std::rename(temp.c_str(), m_dir.file("faults.json").c_str());
}

std::vector<QJsonObject> ImplEmulator::requestsTo(const std::string& pathPrefix) const
{
    std::vector<QJsonObject> out;
    std::istringstream in(ReadFile(m_dir.file("journal.jsonl")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        // A line that is not yet complete parses to an empty object, whose target is "", so a
        // prefix such as "/" skips it.
        const auto entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (entry["target"].toString().startsWith(QString::fromStdString(pathPrefix)))
            out.push_back(entry);
    }
    return out;
}

std::size_t ImplEmulator::answeredTo(const std::string& pathPrefix) const
{
    std::size_t n = 0;
    // An entry without authOk reads as false and is not counted.
    for (const auto& entry : requestsTo(pathPrefix))
        n += entry["authOk"].toBool() ? 1 : 0;
    return n;
}

Core::DeviceConnectionInfo ConnectionTo(const ImplEmulator& emulator)
{
    Core::DeviceConnectionInfo info;
    info.host = "127.0.0.1";
    info.ip = "127.0.0.1";
    info.user = Http::User;
    info.password = Http::Password;
    info.isSSL = emulator.tls();
    // Only the port of the scheme in use is set; the other keeps its default.
    if (emulator.tls())
        info.httpsPort = static_cast<uint16_t>(emulator.port());
    else
        info.httpPort = static_cast<uint16_t>(emulator.port());
    return info;
}

MorvaxDeviceClientTimings FastTimings(int secondMs)
{
    // Only the length of a second changes; with 25, a 10-second interval takes 250 ms.
    MorvaxDeviceClientTimings timings;
    timings.second = std::chrono::milliseconds(secondMs);
    return timings;
}

TestCommand::TestCommand(std::string uri, bool answerWithoutResponse)
    : BaseCommand(static_cast<IniParser*>(this), "[Test] ", std::make_shared<ResponseBase>())
    , m_uri(std::move(uri))
    , m_answerWithoutResponse(answerWithoutResponse)
{
}

std::shared_ptr<ResponseBase> TestCommand::ProcessPost()
{
    // Lets a test drive the path where a command yields no response object at all.
    if (m_answerWithoutResponse)
        return nullptr;
    return m_response;
}

bool TestCommand::parseIni(const NameValueText& table)
{
    m_value = table.getString("Value");
    return true;
}

ResponseHandler Answers::response()
{
    return [this](const std::shared_ptr<ResponseBase>& r) {
        add("response:" + std::to_string(static_cast<int>(r->errorCode)));
    };
}

std::function<void()> Answers::success()
{
    return [this] { add("success"); };
}

std::function<void(const ErrorCode&)> Answers::failure()
{
    return [this](const ErrorCode& code) { add("failure:" + std::to_string(static_cast<int>(code))); };
}

void Answers::add(std::string entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_all.push_back(std::move(entry));
    m_cv.notify_all();
}

bool Answers::waitCount(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count covers everything recorded so far, so entries that arrived before the call satisfy
    // it without waiting.
    return m_cv.wait_for(lock, timeout, [&] { return m_all.size() >= count; });
}

std::vector<std::string> Answers::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_all;
}

DeviceEventHandler EventLog::handler()
{
    return [this](const std::shared_ptr<DeviceEventBase>& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.push_back(event);
        m_cv.notify_all();
    };
}

bool EventLog::waitFor(int typeId, std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] {
        // Events of other types wake the wait too, so matches are recounted from the start each
        // time. Waiting for a second event means passing 2, not 1.
        std::size_t n = 0;
        for (auto& e : m_all)
            n += e->EventTypeId() == typeId ? 1 : 0;
        return n >= count;
    });
}

std::vector<std::shared_ptr<DeviceEventBase>> EventLog::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_all;
}

std::size_t EventLog::count(int typeId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (auto& e : m_all)
        n += e->EventTypeId() == typeId ? 1 : 0;
    return n;
}

ClientRig::ClientRig(MorvaxDeviceClientTimings timings, int64_t keepAliveTime, bool allowRelay)
{
    pool.start();
    // The same pool serves as both contexts, so blocking work shares its threads with the strand.
    impl = std::make_shared<MorvaxDeviceClientImpl>(pool.ioContext(), pool.ioContext(), "test-device-uuid", nullptr,
                                                    keepAliveTime, allowRelay, 17987, 20, 20, std::move(timings));
}

ClientRig::~ClientRig()
{
    // A test may already have dropped the client. Otherwise the release comes while the pool still
    // runs, since its close work is queued on the strand.
    if (impl)
        impl->Release();
    impl.reset();
    pool.stop();
}

void ClientRig::connectTo(const ImplEmulator& emulator, bool markConnected)
{
    const auto info = ConnectionTo(emulator);
    // Waits for the strand, so capturing locals by reference is fine, but calling this from the
    // strand itself would deadlock.
    onStrand([&] {
        impl->connectionInfo() = info;
        impl->setHttpConnection(impl->httpConfigSession(), info, 5);
        if (markConnected)
            impl->setDeviceStatus(Core::DeviceStatusType::Connected);
    });
}

Core::DeviceStatusType ClientRig::status()
{
    return onStrand([&] { return impl->deviceStatusType(); });
}

bool ClientRig::waitUntil(std::function<bool(MorvaxDeviceClientImpl&)> predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The predicate runs on the strand and must not call status() or onStrand(), which would
        // wait for itself. The deadline is checked only between polls, so a blocked strand can
        // hold the call beyond its timeout.
        if (onStrand([&] { return predicate(*impl); }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace CorvaneTest::Impl
