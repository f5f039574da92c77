/*
 * Runs a real lighttpd over HTTPS on loopback, with a certificate authority made afresh for each
 * object. The constructor makes the keys and certificates, writes the configuration, starts the
 * server and returns once its port accepts connections, or throws. Tests then place files with
 * put(); those under cgi/ are run by Python, which is what the script builders here are for.
 * requests() reads back what was asked from the access log.
 */
#include "UpdateServerStandIn.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

namespace CorvaneTest {

namespace {

// Inside single quotes the shell knows no escape, so a quote closes the string, adds an escaped
// one and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Standard error is merged so that the exception carries the tool's own message.
void MustRun(const std::string& command)
{
    std::string output;
    if (RunCommand(command, &output, true) != 0)
        throw std::runtime_error("failed: " + command + "\n" + output);
}

} // namespace

UpdateServerStandIn::UpdateServerStandIn()
{
    if (!HaveProgram("lighttpd"))
        throw std::runtime_error("lighttpd is missing (scripts/deps.sh installs it)");
    const std::string d = Quote(m_dir.path());
    MustRun("cd " + d + " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -keyout ca.key -out ca.pem -days 30 -subj '/O=Corvane Test/CN=Update Test CA'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    MustRun("cd " + d + " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -keyout server.key -out server.csr -subj '/O=Corvane Test/CN=127.0.0.1'");
    WriteFile(m_dir.path() + "/ext.cnf", "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n");
    MustRun("cd " + d + " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
            " -out server.crt -days 30 -extfile ext.cnf");
    // The server's own certificate has to come first in the chain, followed by its issuer.
    WriteFile(m_dir.path() + "/chain.pem", ReadFile(m_dir.path() + "/server.crt") + ReadFile(m_dir.path() + "/ca.pem"));

    const std::string www = docRoot();
    MustRun("mkdir -p " + Quote(www + "/cgi"));
    // The delay comes from the query: slow.py?seconds=2 answers after two seconds, without a query
    // after five.
    WriteFile(www + "/cgi/slow.py",
              "import os, sys, time\n"
              "q = dict(p.split('=', 1) for p in os.environ.get('QUERY_STRING', '').split('&') if '=' in p)\n"
              "time.sleep(float(q.get('seconds', '5')))\n"
              "sys.stdout.write('Content-Type: text/plain\\r\\n\\r\\nlate\\n')\n");

    // Chosen before the server starts, because the configuration must name the port.
    m_port = FreeTcpPort();
    std::ostringstream conf;
    conf << "server.document-root = \"" << www << "\"\n"
         << "server.port = " << m_port << "\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.errorlog = \"" << m_dir.file("error.log") << "\"\n"
         // Tests rewrite files between requests; answers stream as they come.
         << "server.stat-cache-engine = \"disable\"\n"
         << "server.stream-response-body = 2\n"
         << "server.modules += (\"mod_cgi\", \"mod_accesslog\", \"mod_openssl\")\n"
         << "accesslog.filename = \"" << m_dir.file("access.log") << "\"\n"
         << "accesslog.format = \"%r\"\n"
         << "mimetype.assign = (\"\" => \"application/octet-stream\")\n"
         << "$HTTP[\"url\"] =~ \"/cgi/\" { cgi.assign = (\"\" => \""
         << (HaveProgram("/usr/bin/python3") ? "/usr/bin/python3" : "python3") << "\") }\n"
         << "ssl.engine = \"enable\"\n"
         << "ssl.pemfile = \"" << m_dir.file("chain.pem") << "\"\n"
         << "ssl.privkey = \"" << m_dir.file("server.key") << "\"\n";
    WriteFile(m_dir.file("lighttpd.conf"), conf.str());
    // With -D lighttpd stays in the foreground, so the pid held here is the server itself and
    // stopping it works.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"lighttpd", "-D", "-f", m_dir.file("lighttpd.conf")}, m_dir.file("lighttpd.log"));
    // If this throws, the m_process member is still destroyed, which ends the server.
    if (!WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10)))
        throw std::runtime_error("lighttpd did not start: " + ReadFile(m_dir.file("lighttpd.log"))
                                 + ReadFile(m_dir.file("error.log")));
}

UpdateServerStandIn::~UpdateServerStandIn() = default;

std::string UpdateServerStandIn::baseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + "/";
}

void UpdateServerStandIn::put(const std::string& relativePath, const std::string& content) const
{
    const std::string path = docRoot() + "/" + relativePath;
    // The slash added above means rfind() finds one even for a bare file name; the folder is then
    // docRoot() itself.
    const std::string folder = path.substr(0, path.rfind('/'));
    MustRun("mkdir -p " + Quote(folder));
    WriteFile(path, content);
}

// Sends `bytes` bytes with no Content-Length. For 150000 the pieces are 1000, 65536, 65536 and
// 17928.
std::string UpdateServerStandIn::NoLengthScript(long long bytes)
{
    // The first bytes go out, then a pause: a program that ended before
    // the server answered would be given a length by the server itself.
    return "import sys, time\n"
           "sys.stdout.write('Content-Type: application/octet-stream\\r\\n\\r\\n')\n"
           "sys.stdout.flush()\n"
           "n = " + std::to_string(bytes) + "\n"
           "k = min(n, 1000)\n"
           "sys.stdout.buffer.write(b'x' * k)\n"
           "sys.stdout.flush()\n"
           "n -= k\n"
           "time.sleep(0.3)\n"
           "while n > 0:\n"
           "    k = min(n, 65536)\n"
           "    sys.stdout.buffer.write(b'x' * k)\n"
           "    n -= k\n"
           "sys.stdout.flush()\n";
}

// Announces `bytes` but sends half, rounded down: 500 of 1001. The header is flushed first because
// the body goes to the underlying buffer directly and would otherwise overtake it.
std::string UpdateServerStandIn::ShortScript(long long bytes)
{
    return "import sys\n"
           "sys.stdout.write('Content-Type: application/octet-stream\\r\\nContent-Length: "
           + std::to_string(bytes) + "\\r\\n\\r\\n')\n"
           "sys.stdout.flush()\n"
           "sys.stdout.buffer.write(b'x' * " + std::to_string(bytes / 2) + ")\n"
           "sys.stdout.flush()\n";
}

// to_string() writes six decimals, so 0.5 becomes 0.500000, and shorter delays than a microsecond
// are lost.
std::string UpdateServerStandIn::SlowScript(double seconds)
{
    return "import sys, time\n"
           "time.sleep(" + std::to_string(seconds) + ")\n"
           "sys.stdout.write('Content-Type: text/plain\\r\\n\\r\\nlate\\n')\n";
}

// The log format is the request line alone, so an entry reads like "GET /a.bin HTTP/1.1". Each
// call reads the whole log again, and entries add up over the server's life.
std::vector<std::string> UpdateServerStandIn::requests() const
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(m_dir.file("access.log")));
    for (std::string line; std::getline(log, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace CorvaneTest
