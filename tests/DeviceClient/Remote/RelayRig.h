#pragma once

// Shared by the relay tests: the relay peer of tests/peers on loopback with
// the test certificates of tests/data/relay, and its CA installed as the
// trust store beside the test program.

#include "RemoteRig.h"

#include "Cloud/CloudService.h"
#include "remote/EasyConnection.h"

#include <TestSupport.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest::Remote {

using namespace std::chrono_literals;

inline const char* kRelayUid = "dev-9";
inline const char* kAuthId = "user-7";

// The trust store beside the test program: every test writes the same CA,
// through a rename, so tests running side by side never see half a file.
inline void InstallRelayTrustStore()
{
    const std::string folder = Corvane::Device::EasyConnection::ProgramFolder() + "/RootCA";
    std::filesystem::create_directories(folder);
    const std::string temp = folder + "/ca-certificates.crt." + std::to_string(::getpid());
    CorvaneTest::WriteFile(temp, CorvaneTest::ReadFile(CorvaneTest::DataPath("relay/ca.pem")));
    std::filesystem::rename(temp, folder + "/ca-certificates.crt");
}

struct RelayPeer
{
    RelayPeer(const std::string& mode, const std::string& deviceInfo, int devicePort, int refuse = 0,
              const std::string& cert = "server")
        : RelayPeer(mode, deviceInfo, std::vector<int>{devicePort}, refuse, cert)
    {
    }
    // A device that serves several ports (its CGI and its RTSP server).
    RelayPeer(const std::string& mode, const std::string& deviceInfo, const std::vector<int>& devicePorts,
              int refuse = 0, const std::string& cert = "server")
        : port(CorvaneTest::FreeTcpPort())
    {
        std::string ports;
        for (int devicePort : devicePorts)
            ports += (ports.empty() ? "" : ",") + std::to_string(devicePort);
        process = CorvaneTest::Remote::StartPeer(
            {"python3", CorvaneTest::Remote::PeerScript("relay_peer.py"), "--port", std::to_string(port), "--cert",
             CorvaneTest::DataPath("relay/" + cert + ".pem"), "--key", CorvaneTest::DataPath("relay/" + cert + ".key"),
             "--uid", kRelayUid, "--auth-id", kAuthId, "--device-info", deviceInfo, "--ports", ports,
             "--mode", mode, "--refuse", std::to_string(refuse), "--record",
             dir.file("requests.jsonl")},
            port, dir.file("relay.log"));
    }
    Corvane::Library::CloudP2PInfo p2pInfo() const
    {
        Corvane::Library::CloudP2PInfo info;
        info.deviceId = kRelayUid;
        info.mqttHost = "localhost:" + std::to_string(port);
        info.mqttClientId = "user-7-t-abcdefgh";
        info.mqttAuthId = kAuthId;
        info.mqttAuthPw = "iot-token-5";
        return info;
    }
    std::string requests() const { return CorvaneTest::ReadFile(dir.file("requests.jsonl")); }
    CorvaneTest::TempDir dir;
    int port;
    std::unique_ptr<CorvaneTest::ChildProcess> process;
};

} // namespace CorvaneTest::Remote
