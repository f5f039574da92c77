#pragma once

// A stand-in for the maker's update server: lighttpd over TLS on a free
// loopback port, with a certificate for 127.0.0.1 signed by a CA made with
// openssl at test time (the program trusts it only through its
// extra-trusted-CA-file setting), and a document root the test fills
// (FW/Update_FW_Info.txt, FW/NVR/..., FW/NW_Camera/...,
// Software/CorvaneViewer/UpgradeHistory.info).
//
// Every file in a folder named "cgi" runs as a Python script, whatever its
// name, so the odd answers can sit where the program expects a firmware
// file: NoLengthScript (N bytes, no length announced), ShortScript
// (announces N bytes, sends half, closes) and SlowScript (answers after S
// seconds). "cgi/slow.py?seconds=S" is there from the start. The access log
// records every request line (requests()).

#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

class UpdateServerStandIn
{
public:
    UpdateServerStandIn();
    ~UpdateServerStandIn();

    int port() const { return m_port; }
    // "https://127.0.0.1:<port>/"
    std::string baseUrl() const;
    std::string docRoot() const { return m_dir.path() + "/www"; }
    // The CA that signed the server's certificate (PEM).
    std::string caFile() const { return m_dir.path() + "/ca.pem"; }
    // Writes a file below the document root, making its folders.
    void put(const std::string& relativePath, const std::string& content) const;
    static std::string NoLengthScript(long long bytes);
    static std::string ShortScript(long long bytes);
    static std::string SlowScript(double seconds);

    // Request lines of the access log, in order ("GET /FW/... HTTP/1.1").
    std::vector<std::string> requests() const;

private:
    TempDir m_dir;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace CorvaneTest
