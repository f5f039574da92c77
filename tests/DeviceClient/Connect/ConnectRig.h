#pragma once

// Rig of the connect and configuration-change tests: a device emulator
// serving a copy of a device fixture (which a test may edit), with a
// journal, faults, an optional HTTPS listener and configuration-change
// announcements on its event stream; and a client that connects to it and
// records its answer.

#include "../Impl/ImplRig.h"

#include <Records/DeviceConnectResponse.h>

#include <QJsonObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest::Connect {

struct FixtureOptions {
    bool sessionKeys = false; // the device offers session keys
    bool schemaBased = false; // the event stream offers JSON parts
    // File name -> replacement content (e.g. "network.rtsp.txt").
    std::map<std::string, std::string> files;
    // The event stream carries the announcements of announce(); without them
    // it ends as the emulator's --event-end option says.
    bool announcements = true;
};

class ConnectEmulator
{
public:
    ConnectEmulator(const std::string& fixture, FixtureOptions options = {}, std::vector<std::string> extraArgs = {},
                    const std::string& host = "127.0.0.1", bool httpsListener = false);
    ~ConnectEmulator();
    int port() const { return m_port; }
    int httpsPort() const { return m_httpsPort; }
    const std::string& host() const { return m_host; }
    const std::string& fixtureDir() const { return m_fixture; }
    void setFaults(const std::string& json);
    // Appends configuration-change announcements to the event stream.
    void announce(const std::vector<std::string>& uris);
    std::vector<QJsonObject> journal() const;
    // The /vlk-cgi/ requests that passed authentication, as "<cgi>.<submenu>"
    // ("attributes", "eventstatus.eventstatus" for the stream).
    std::vector<std::string> views() const;
    std::vector<QJsonObject> entriesOf(const std::string& view) const;

private:
    TempDir m_dir;
    std::string m_fixture;
    std::string m_host;
    int m_port = 0;
    int m_httpsPort = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// Connect info of a static address on the emulator (type 0 for IPv4, 3 for IPv6).
Corvane::Core::DeviceConnectionInfo StaticConnection(const ConnectEmulator& emulator);

// One connect's answer.
class ConnectAnswer
{
public:
    Corvane::ResponseHandler handler();
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::shared_ptr<Corvane::ResponseBase> response() const;
    std::shared_ptr<Corvane::Core::DeviceConnectResponse> connectResponse() const;
    int code() const;
    std::size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Corvane::ResponseBase>> m_all;
};

std::shared_ptr<Corvane::Device::DeviceConnectRequest> ConnectRequest(const Corvane::Core::DeviceConnectionInfo& info,
                                                                     bool isAddDevice = false);

// Waits until pred() holds (polling); false on time-out.
bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Connects a recorder fixture and waits for the answer and the event stream.
void ConnectAndWaitForStream(Impl::ClientRig& rig, ConnectEmulator& emulator);

} // namespace CorvaneTest::Connect
