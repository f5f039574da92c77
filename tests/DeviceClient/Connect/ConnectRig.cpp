/*
 * Runs the Python device emulator as a child process on a private copy of a fixture, and gives
 * tests the means to steer it and to read what it was asked. After the start, control goes through
 * files in a temporary directory: one for faults, one for announcements, and a journal that is
 * read back and reduced to view names. ConnectAnswer gathers the client's replies under a mutex
 * and lets a test wait for them. ConnectAndWaitForStream joins both sides and returns once the
 * journal and the client's state agree that the connection stands.
 */
#include "ConnectRig.h"

#include "../http/HttpPeers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace CorvaneTest::Connect {

using namespace Corvane;
using namespace Corvane::Device;
namespace fs = std::filesystem;

namespace {

void InsertIntoCgis(std::string& xml, const std::string& element)
{
    const auto at = xml.find("<cgis>");
    if (at == std::string::npos)
        throw std::runtime_error("fixture attributes without <cgis>");
    // 6 is the length of "<cgis>", so the element becomes the first child. With both options set,
    // the event status entry is inserted second and ends up ahead of the session key one.
    xml.insert(at + 6, element);
}

} // namespace

ConnectEmulator::ConnectEmulator(const std::string& fixture, FixtureOptions options,
                                 std::vector<std::string> extraArgs, const std::string& host, bool httpsListener)
    : m_host(host)
{
    m_fixture = m_dir.file("fixture");
    // Works on a copy, so the edits below do not touch the fixture that other tests share.
    fs::copy(DataPath("devices/" + fixture), m_fixture, fs::copy_options::recursive);
    if (options.sessionKeys || options.schemaBased) {
        std::string xml = ReadFile(m_fixture + "/attributes.xml");
        if (options.sessionKeys)
            InsertIntoCgis(xml, "<cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                                "</submenu></cgi>");
        if (options.schemaBased)
            InsertIntoCgis(xml, "<cgi name=\"eventstatus\"><submenu name=\"eventstatus\"><action name=\"monitordiff\">"
                                "<parameter name=\"IncludeTimestamp\"/><parameter name=\"SchemaBased\"/>"
                                "</action></submenu></cgi>");
        WriteFile(m_fixture + "/attributes.xml", xml);
    }
    // Written after the attribute edits, so a replacement for attributes.xml wins over sessionKeys
    // and schemaBased.
    for (const auto& [name, content] : options.files)
        WriteFile(m_fixture + "/" + name, content);

    m_port = FreeTcpPort();
    WriteFile(m_dir.file("password"), Http::Password);
    // Starts empty: the stream has nothing to announce until announce() adds lines.
    WriteFile(m_dir.file("config-uris.txt"), "");
    std::vector<std::string> argv = {Http::PythonPath(), SourceDir() + "/tests/emulator/emulator.py", "--host", host,
                                     "--port", std::to_string(m_port), "--journal", m_dir.file("journal.jsonl"),
                                     "--user", Http::User, "--password-file", m_dir.file("password"),
                                     "--fault-file", m_dir.file("faults.json"), "--device-fixture", m_fixture,
                                     "--event-parts", "1"};
    if (options.announcements)
        argv.insert(argv.end(), {"--event-config-file", m_dir.file("config-uris.txt")});
    if (options.sessionKeys)
        argv.insert(argv.end(), {"--session-keys", "unique"});
    if (httpsListener) {
        m_httpsPort = FreeTcpPort();
        const auto& pki = Http::TestPki::Get();
        argv.insert(argv.end(), {"--https-port", std::to_string(m_httpsPort), "--https-cert", pki.serverCert,
                                 "--https-key", pki.serverKey});
    }
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    m_process = std::make_unique<ChildProcess>(argv, m_dir.file("emulator.log"));
    // The client must not connect before the emulator listens. If the constructor throws here, the
    // members built so far are still destroyed, the process before its directory; the message
    // carries the emulator's log.
    if (!WaitForPort(host, m_port, std::chrono::seconds(15)))
        throw std::runtime_error("emulator did not start: " + ReadFile(m_dir.file("emulator.log")));
    // Port 0 means that no HTTPS listener was asked for.
    if (m_httpsPort && !WaitForPort(host, m_httpsPort, std::chrono::seconds(15)))
        throw std::runtime_error("emulator HTTPS did not start: " + ReadFile(m_dir.file("emulator.log")));
}

ConnectEmulator::~ConnectEmulator()
{
    // Lets go of the process while m_dir, which holds its journal and log, still exists.
    m_process.reset();
}

void ConnectEmulator::setFaults(const std::string& json)
{
    const std::string temp = m_dir.file("faults.tmp");
    WriteFile(temp, json);
    // The file is written under another name and then renamed within the same directory, so the
    // emulator sees either the old faults or the complete new ones, not a half-written file.
    std::rename(temp.c_str(), m_dir.file("faults.json").c_str());
}

// Appends one URI per line and keeps the earlier ones; closing the stream on return flushes the
// lines to the file.
void ConnectEmulator::announce(const std::vector<std::string>& uris)
{
    std::ofstream out(m_dir.file("config-uris.txt"), std::ios::app);
    for (const auto& uri : uris)
        out << uri << "\n";
}

// Reads the whole file anew on every call, as the emulator goes on writing. A line caught half
// written fails to parse and gives an empty object, which views() and entriesOf() then drop for
// lack of authOk.
std::vector<QJsonObject> ConnectEmulator::journal() const
{
    std::vector<QJsonObject> out;
    std::istringstream in(ReadFile(m_dir.file("journal.jsonl")));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return out;
}

namespace {

// Turns a request into its view name: "/vlk-cgi/media.cgi" with msubmenu "videoprofile" gives
// "media.videoprofile", and "/vlk-cgi/attributes.cgi" without a submenu gives "attributes". A path
// outside the prefix gives an empty name.
std::string ViewOf(const QJsonObject& entry)
{
    std::string path = entry["path"].toString().toStdString();
    const std::string prefix = "/vlk-cgi/";
    if (path.rfind(prefix, 0) != 0)
        return {};
    path = path.substr(prefix.size());
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".cgi") == 0)
        path.resize(path.size() - 4);
    const std::string submenu = entry["query"].toObject()["msubmenu"].toString().toStdString();
    return submenu.empty() ? path : path + "." + submenu;
}

} // namespace

std::vector<std::string> ConnectEmulator::views() const
{
    std::vector<std::string> out;
    for (const auto& entry : journal())
        if (entry["authOk"].toBool())
            if (auto view = ViewOf(entry); !view.empty())
                out.push_back(view);
    return out;
}

std::vector<QJsonObject> ConnectEmulator::entriesOf(const std::string& view) const
{
    std::vector<QJsonObject> out;
    for (const auto& entry : journal())
        if (entry["authOk"].toBool() && ViewOf(entry) == view)
            out.push_back(entry);
    return out;
}

Core::DeviceConnectionInfo StaticConnection(const ConnectEmulator& emulator)
{
    Core::DeviceConnectionInfo info;
    const bool v6 = emulator.host().find(':') != std::string::npos;
    info.connectionType = v6 ? 3 : 0;
    info.host = emulator.host();
    info.httpPort = static_cast<uint16_t>(emulator.port());
    info.user = Http::User;
    info.password = Http::Password;
    info.mediaProtocolType = 4;
    return info;
}

// The returned function holds a plain pointer to this object, which must therefore outlive the
// request. Every answer is kept, so count() can reveal a second one.
ResponseHandler ConnectAnswer::handler()
{
    return [this](const std::shared_ptr<ResponseBase>& response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.push_back(response);
        m_cv.notify_all();
    };
}

bool ConnectAnswer::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is checked before waiting, so an answer that came before this call is not
    // missed; it also filters out spurious wake-ups.
    return m_cv.wait_for(lock, timeout, [&] { return !m_all.empty(); });
}

std::shared_ptr<ResponseBase> ConnectAnswer::response() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_all.empty() ? nullptr : m_all.front();
}

// Null before the first answer, and also when that answer is of another response type.
std::shared_ptr<Core::DeviceConnectResponse> ConnectAnswer::connectResponse() const
{
    return std::dynamic_pointer_cast<Core::DeviceConnectResponse>(response());
}

int ConnectAnswer::code() const
{
    auto r = response();
    // -1 stands for no answer yet, which keeps it apart from 0, the code of a successful connect.
    return r ? static_cast<int>(r->errorCode) : -1;
}

std::size_t ConnectAnswer::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_all.size();
}

std::shared_ptr<DeviceConnectRequest> ConnectRequest(const Core::DeviceConnectionInfo& info, bool isAddDevice)
{
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = "test-device-uuid";
    request->isAddDevice = isAddDevice;
    request->connectionInfo = info;
    return request;
}

bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check, since the condition may have come true during the final sleep; with a zero
    // time-out it is the only one.
    return pred();
}

// Returns void because gtest's ASSERT macros need that; a failed step skips those after it.
void ConnectAndWaitForStream(Impl::ClientRig& rig, ConnectEmulator& emulator)
{
    ConnectAnswer answer;
    rig.impl->DeviceConnect(ConnectRequest(StaticConnection(emulator)), answer.handler());
    ASSERT_TRUE(answer.wait());
    ASSERT_EQ(answer.code(), 0);
    // The answer alone is not enough: ViewsAfterStream() in the configuration tests counts from
    // the stream request, so that has to be in the journal first.
    ASSERT_TRUE(Eventually([&] { return !emulator.entriesOf("eventstatus.eventstatus").empty(); }));
    ASSERT_TRUE(rig.waitUntil([](MorvaxDeviceClientImpl& c) { return c.hasConnected() && !c.isConnecting(); }));
}

} // namespace CorvaneTest::Connect
