#include "WebPagePeer.h"

#include <sstream>

namespace CorvaneTest {

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool WebPagePeer::fail(const std::string& why)
{
    m_error = why;
    return false;
}

bool WebPagePeer::start(const std::string& home)
{
    for (const char* program : {"lighttpd", "openssl", "certutil"})
        if (!HaveProgram(program))
            return fail(std::string(program) + " is missing (scripts/deps.sh installs it)");
    const std::string d = quoted(m_dir.path());
    std::string out;
    const auto run = [&](const std::string& command) {
        out.clear();
        return RunCommand(command, &out, true) == 0;
    };
    if (!run("cd " + d + " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
             " -keyout ca.key -out ca.crt -days 30 -subj '/O=Corvane Test/CN=Corvane Test Web CA'"
             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"))
        return fail("the CA could not be made: " + out);
    WriteFile(m_dir.file("server.ext"), "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n"
                                        "extendedKeyUsage=serverAuth\n");
    if (!run("cd " + d + " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
             " -keyout server.key -out server.csr -subj '/O=Corvane Test/CN=127.0.0.1'"
             " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt"
             " -days 30 -extfile server.ext && cat server.crt ca.crt > chain.pem"))
        return fail("the server certificate could not be made: " + out);
    const std::string nss = home + "/.pki/nssdb";
    if (!run("mkdir -p " + quoted(nss) + " && certutil -d sql:" + quoted(nss) + " -N --empty-password"
             " && certutil -d sql:" + quoted(nss) + " -A -t 'C,,' -n 'Corvane Test Web CA' -i " + d + "/ca.crt"))
        return fail("the CA could not be trusted in " + nss + ": " + out);

    const std::string www = m_dir.file("www");
    run("mkdir -p " + quoted(www));
    WriteFile(www + "/index.html",
              std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + kTitle
                  + "</title></head><body style=\"margin:0;background:#1d6fa5;color:white;font:24px sans-serif\">"
                    "<div style=\"padding:24px\"><h1>" + kTitle + "</h1><p>Berth 4: vessel alongside</p>"
                    "<div style=\"width:60%;height:80px;background:#f2c230\"></div></div></body></html>\n");
    std::string hash;
    RunCommand("printf '%s' " + quoted(std::string(kUser) + ":Harbour:" + kPassword) + " | md5sum | cut -d' ' -f1",
               &hash);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == ' '))
        hash.pop_back();
    WriteFile(m_dir.file("htdigest"), std::string(kUser) + ":Harbour:" + hash + "\n");
    m_port = FreeTcpPort();
    std::ostringstream conf;
    conf << "server.document-root = \"" << www << "\"\n"
         << "server.port = " << m_port << "\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.errorlog = \"" << m_dir.file("error.log") << "\"\n"
         << "server.modules += (\"mod_auth\", \"mod_authn_file\", \"mod_openssl\", \"mod_accesslog\")\n"
         << "index-file.names = (\"index.html\")\n"
         << "mimetype.assign = (\".html\" => \"text/html\")\n"
         << "accesslog.filename = \"" << m_dir.file("access.log") << "\"\n"
         << "accesslog.format = \"%s %m %U\"\n"
         << "auth.backend = \"htdigest\"\n"
         << "auth.backend.htdigest.userfile = \"" << m_dir.file("htdigest") << "\"\n"
         << "auth.require = (\"/\" => (\"method\" => \"digest\", \"realm\" => \"Harbour\", "
         << "\"require\" => \"valid-user\", \"algorithm\" => \"MD5\"))\n"
         << "ssl.engine = \"enable\"\n"
         << "ssl.pemfile = \"" << m_dir.file("chain.pem") << "\"\n"
         << "ssl.privkey = \"" << m_dir.file("server.key") << "\"\n";
    WriteFile(m_dir.file("lighttpd.conf"), conf.str());
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"lighttpd", "-D", "-f", m_dir.file("lighttpd.conf")}, m_dir.file("lighttpd.log"));
    if (!WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10)))
        return fail("lighttpd did not start: " + logs());
    return true;
}

std::string WebPagePeer::url() const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::vector<std::string> WebPagePeer::accessLog() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(m_dir.file("access.log")));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string WebPagePeer::logs() const
{
    return ReadFile(m_dir.file("lighttpd.log")) + ReadFile(m_dir.file("error.log"));
}

} // namespace CorvaneTest
