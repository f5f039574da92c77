#include "HttpPeers.h"

#include <QJsonDocument>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace CorvaneTest::Http {

namespace {

void MustRun(const std::string& command)
{
    std::string output;
    if (RunCommand(command, &output, true) != 0)
        throw std::runtime_error("command failed: " + command + "\n" + output);
}

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

std::string PythonPath()
{
    return HaveProgram("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

const TestPki& TestPki::Get()
{
    static TempDir dir;
    static const TestPki pki = [] {
        TestPki p;
        p.dir = dir.path();
        const std::string d = Quote(p.dir);
        MustRun("cd " + d + " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                " -keyout root.key -out root.crt -days 30 -subj '/C=AA/O=Corvane Test/CN=Corvane Test Root CA'"
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
        MustRun("cd " + d + " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                " -keyout server.key -out server.csr -subj '/C=AA/O=Corvane Test Device/CN=001122334455.device'");
        WriteFile(p.dir + "/ext.cnf", "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,IP:::1\n");
        MustRun("cd " + d + " && openssl x509 -req -in server.csr -CA root.crt -CAkey root.key -CAcreateserial"
                " -out server.crt -days 30 -extfile ext.cnf");
        WriteFile(p.dir + "/chain.pem", ReadFile(p.dir + "/server.crt") + ReadFile(p.dir + "/root.crt"));
        MustRun("mkdir -p " + d + "/RootCA && cp " + d + "/root.crt " + d + "/RootCA/JZB_rootca.crt");
        p.rootCa = p.dir + "/root.crt";
        p.serverCert = p.dir + "/chain.pem";
        p.serverKey = p.dir + "/server.key";
        return p;
    }();
    return pki;
}

Emulator::Emulator(std::vector<std::string> extraArgs, bool tls, const std::string& host)
    : m_host(host)
{
    m_port = FreeTcpPort();
    m_journal = m_dir.file("journal.jsonl");
    WriteFile(m_dir.file("password"), Password);
    std::vector<std::string> argv = {PythonPath(), SourceDir() + "/tests/emulator/emulator.py",
                                     "--host", host, "--port", std::to_string(m_port),
                                     "--journal", m_journal, "--user", User,
                                     "--password-file", m_dir.file("password")};
    if (tls) {
        const auto& pki = TestPki::Get();
        argv.insert(argv.end(), {"--tls-cert", pki.serverCert, "--tls-key", pki.serverKey});
    }
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    m_process = std::make_unique<ChildProcess>(argv, m_dir.file("emulator.log"));
    if (!WaitForPort(host, m_port, std::chrono::seconds(15)))
        throw std::runtime_error("emulator did not start: " + ReadFile(m_dir.file("emulator.log")));
}

std::vector<QJsonObject> Emulator::journal() const
{
    std::vector<QJsonObject> out;
    std::istringstream in(ReadFile(m_journal));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return out;
}

std::vector<QJsonObject> Emulator::requestsTo(const std::string& pathPrefix) const
{
    std::vector<QJsonObject> out;
    for (auto& entry : journal())
        if (entry["target"].toString().startsWith(QString::fromStdString(pathPrefix)))
            out.push_back(entry);
    return out;
}

Lighttpd::Lighttpd(const std::string& algorithm, bool tls, const std::string& host, int maxKeepAlive)
    : m_host(host)
{
    if (!HaveProgram("lighttpd"))
        throw std::runtime_error("lighttpd is missing (scripts/deps.sh installs it)");
    m_port = FreeTcpPort();
    const std::string www = docRoot();
    RunCommand("mkdir -p " + Quote(www));
    WriteFile(www + "/small.txt", "Value=1\r\n");
    WriteFile(www + "/big.txt", std::string(9 * 1024 * 1024, 'x'));
    std::string binary;
    for (int i = 0; i < 300000; ++i)
        binary.push_back(static_cast<char>(i * 7));
    WriteFile(www + "/download.bin", binary);
    WriteFile(www + "/echo.py",
              "import hashlib, os, sys\n"
              "n = int(os.environ.get('CONTENT_LENGTH') or 0)\n"
              "body = sys.stdin.buffer.read(n) if n else b''\n"
              "sys.stdout.write('Content-Type: text/plain\\r\\n\\r\\n')\n"
              "sys.stdout.write('Method=%s\\r\\nRemotePort=%s\\r\\nBodyLength=%d\\r\\nBodySha256=%s\\r\\n"
              "ContentType=%s\\r\\n' % (os.environ.get('REQUEST_METHOD'), os.environ.get('REMOTE_PORT'), len(body),"
              " hashlib.sha256(body).hexdigest(), os.environ.get('CONTENT_TYPE', '')))\n");
    // htdigest line: user:realm:H(user:realm:password), H by the algorithm.
    const std::string tool = algorithm == "SHA-256" ? "sha256sum" : "md5sum";
    std::string hash;
    RunCommand("printf '%s' " + Quote(User + ":Morvax:" + Password) + " | " + tool + " | cut -d' ' -f1", &hash);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == ' '))
        hash.pop_back();
    WriteFile(m_dir.file("htdigest"), User + ":Morvax:" + hash + "\n");

    std::ostringstream conf;
    conf << "server.document-root = \"" << www << "\"\n"
         << "server.port = " << m_port << "\n"
         << "server.bind = \"" << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << "\"\n"
         << "server.errorlog = \"" << m_dir.file("error.log") << "\"\n"
         << "server.max-keep-alive-requests = " << maxKeepAlive << "\n"
         << "server.modules += (\"mod_auth\", \"mod_authn_file\", \"mod_cgi\""
         << (tls ? ", \"mod_openssl\"" : "") << ")\n"
         << "mimetype.assign = (\".txt\" => \"text/plain\", \".bin\" => \"application/octet-stream\")\n"
         << "cgi.assign = (\".py\" => \"" << PythonPath() << "\")\n"
         << "auth.backend = \"htdigest\"\n"
         << "auth.backend.htdigest.userfile = \"" << m_dir.file("htdigest") << "\"\n"
         << "auth.require = (\"/\" => (\"method\" => \"digest\", \"realm\" => \"Morvax\", "
         << "\"require\" => \"valid-user\", \"algorithm\" => \"" << algorithm << "\"))\n";
    if (tls) {
        const auto& pki = TestPki::Get();
        conf << "ssl.engine = \"enable\"\n"
             << "ssl.pemfile = \"" << pki.serverCert << "\"\n"
             << "ssl.privkey = \"" << pki.serverKey << "\"\n";
    }
    WriteFile(m_dir.file("lighttpd.conf"), conf.str());
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"lighttpd", "-D", "-f", m_dir.file("lighttpd.conf")}, m_dir.file("lighttpd.log"));
    if (!WaitForPort(host, m_port, std::chrono::seconds(10)))
        throw std::runtime_error("lighttpd did not start: " + ReadFile(m_dir.file("lighttpd.log"))
                                 + ReadFile(m_dir.file("error.log")));
}

Corvane::Device::HttpCallback Deliveries::callback(int id)
{
    return [this, id](const std::shared_ptr<Corvane::Device::HttpResponse>& response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.emplace_back(id, *response);
        m_cv.notify_all();
    };
}

bool Deliveries::waitFinal(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] {
        std::size_t finals = 0;
        for (auto& [id, r] : m_all)
            finals += r.hasMore ? 0 : 1;
        return finals >= count;
    });
}

std::vector<std::pair<int, Corvane::Device::HttpResponse>> Deliveries::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_all;
}

std::vector<Corvane::Device::HttpResponse> Deliveries::finals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Corvane::Device::HttpResponse> out;
    for (auto& [id, r] : m_all)
        if (!r.hasMore)
            out.push_back(r);
    return out;
}

SessionRig::SessionRig(const std::string& host, int port, bool tls, Corvane::Device::HttpSessionSettings settings,
                       int connectTimeoutSec)
{
    pool.start();
    session = std::make_shared<Corvane::Device::HttpSession>(pool.ioContext(), settings);
    session->setConnectionInfo(host, static_cast<uint16_t>(port), User, Password, "00:11:22:33:44:55", tls,
                               connectTimeoutSec);
}

SessionRig::~SessionRig()
{
    session.reset();
    pool.stop();
}

} // namespace CorvaneTest::Http
