#pragma once
// A web page behind Digest authentication over https, as an operator keeps
// one on a layout: lighttpd (mod_openssl, mod_auth with an htdigest file) on
// its own loopback port, its certificate signed by a CA made here with
// openssl. The program's web engine trusts that CA through the NSS database
// in the program's home (certutil), as a workstation's own trust store
// would; nothing turns certificate checks off. The access log holds one
// line per request: "<status> <method> <path>".

#include <TestSupport.h>

#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

class WebPagePeer
{
public:
    static constexpr const char* kUser = "board";
    static constexpr const char* kPassword = "Tide#Board91";
    static constexpr const char* kTitle = "Harbour status board";

    WebPagePeer() = default;
    WebPagePeer(const WebPagePeer&) = delete;
    WebPagePeer& operator=(const WebPagePeer&) = delete;

    // Starts the server and adds its CA to the NSS database under `home`.
    bool start(const std::string& home);
    std::string url() const;
    // The access log, one "<status> <method> <path>" per request.
    std::vector<std::string> accessLog() const;
    const std::string& error() const { return m_error; }
    std::string logs() const;

private:
    bool fail(const std::string& why);

    TempDir m_dir;
    int m_port = 0;
    std::string m_error;
    std::unique_ptr<ChildProcess> m_server;
};

} // namespace CorvaneTest
