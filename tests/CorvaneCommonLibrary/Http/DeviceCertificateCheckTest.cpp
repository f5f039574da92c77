/*
 * Drives DeviceCertificate with real certificates that the openssl program makes when the suite
 * starts. Pki owns the files and reads them back, and the fixture shares one Pki between its
 * tests. Most tests get their checker from Checker(), which hands over the known fingerprints, the
 * issuer names, the root files and perhaps a pretended time, and runs the root check before
 * anything is compared. Pretended times are derived from the certificates' own end dates, so the
 * cases do not depend on the day they run.
 */
#include "Http/DeviceCertificateCheck.h"

#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

using Corvane::DeviceCertificate;
using CorvaneTest::RunCommand;
using CorvaneTest::TempDir;

namespace {

// The two names go both into the subjects of the generated roots and into the checker's list of
// known issuers, so a change here reaches both sides.
const char* kIssuerName = "Test Device Root Authority 01";
const char* kIssuerName2 = "Test Device Root Authority 02X";

// Certificates made once with the openssl command line: two maker roots, a
// root with the first one's name but another key, an unrelated CA, an
// intermediate, device leaves and a self-signed device certificate.
class Pki
{
public:
    // The order matters: Leaf() signs with the issuer's .crt and .key files, so an issuer has to
    // exist before the certificates below it. That is why the CAs come first and "inter" is made
    // before "viainter".
    Pki()
    {
        Ca("root", std::string("/C=AA/O=Test/CN=") + kIssuerName, 3650);
        Ca("root2", std::string("/C=AA/O=Test/CN=") + kIssuerName2, 3650);
        // This has the same subject as "root" but a key of its own, so the name alone cannot tell
        // the two apart; only the fingerprint or a signature check can.
        Ca("fakeroot", std::string("/C=AA/O=Test/CN=") + kIssuerName, 3650);
        Ca("other", "/C=AA/O=Other/CN=Other Authority", 3650);
        // The subject begins with the known maker name and adds " Sub". A leaf issued by it is
        // expected to give InvalidChain, not Unknown.
        Leaf("inter", std::string("/C=AA/O=Test/CN=") + kIssuerName + " Sub", "root", 3650, true);
        Leaf("leaf", "/C=AA/O=B/CN=A1B2C3D4E5F6.X1", "root", 365, false);
        Leaf("leaf2", "/C=AA/O=B/CN=001122334455", "root2", 365, false);
        Leaf("nocn", "/C=AA/O=B", "root", 365, false);
        // One day of validity lets a test move the clock past this leaf while the root, valid for
        // 3650 days, is still good.
        Leaf("short", "/C=AA/O=B/CN=AABBCCDDEEFF.Y", "root", 1, false);
        Leaf("viainter", "/C=AA/O=B/CN=0A0B0C0D0E0F", "inter", 365, false);
        Leaf("fake", "/C=AA/O=B/CN=0F0E0D0C0B0A", "fakeroot", 365, false);
        Leaf("unknown", "/C=AA/O=B/CN=112233445566", "other", 365, false);
        // This one is signed by the maker root but carries the CA flag, and the tests expect
        // SelfSigned for it as they do for a root shown as a device certificate.
        Leaf("makerca", "/C=AA/O=B/CN=223344556677", "root", 365, true);
        Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 365"
            " -subj /CN=selfsigned -keyout " + Path("self.key") + " -out " + Path("self.crt"));
        CorvaneTest::WriteFile(Path("notpem.crt"), "this is not a certificate\n");
        for (const char* name : {"root", "root2"}) {
            std::string out;
            Run(std::string("openssl x509 -noout -fingerprint -sha1 -in ") + Path(name + std::string(".crt")), &out);
            m_fingerprints[name] = out.substr(out.find('=') + 1); // "AB:CD:..."; the checker normalises
        }
    }

    std::string Path(const std::string& name) const { return m_dir.file(name); }

    // at() throws for a name without a stored fingerprint; the constructor stores them for "root"
    // and "root2" only.
    std::string Fingerprint(const std::string& name) const { return m_fingerprints.at(name); }

    // The returned pointer owns the certificate and frees it with X509_free. A file that cannot be
    // opened is recorded as a test failure and gives a null pointer, as does a file without a
    // readable PEM certificate, so callers check before use.
    std::shared_ptr<X509> Load(const std::string& name) const
    {
        std::FILE* f = std::fopen(Path(name + ".crt").c_str(), "rb");
        EXPECT_NE(f, nullptr) << name;
        X509* x = f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr;
        if (f)
            std::fclose(f);
        return std::shared_ptr<X509>(x, X509_free);
    }

    // notAfter of a certificate as UTC seconds (read through OpenSSL itself).
    int64_t NotAfter(const std::string& name) const
    {
        auto x = Load(name);
        std::tm tm{};
        // timegm reads the broken-down time as UTC. mktime would apply the local zone and shift
        // the result under the time zone set in ExpiryBoundaryInUtc.
        ASN1_TIME_to_tm(X509_get0_notAfter(x.get()), &tm);
        return timegm(&tm);
    }

private:
    // ASSERT_EQ can only be used in a function returning void, so the command's output comes back
    // through a pointer. A failed command ends Run alone; the caller carries on with its next
    // step.
    void Run(const std::string& command, std::string* out = nullptr) const
    {
        std::string output;
        // Joining stderr to stdout puts openssl's own complaint into the failure message.
        ASSERT_EQ(RunCommand(command + " 2>&1", &output), 0) << command << "\n" << output;
        // Only the first line is kept. Without a line break find() returns npos and substr() takes
        // the whole text.
        if (out)
            *out = output.substr(0, output.find('\n'));
    }

    void Ca(const std::string& name, const std::string& subject, int days)
    {
        // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase, and
        // Leaf() can use the key later.
        Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days "
            + std::to_string(days) + " -subj '" + subject + "' -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " + Path(name + ".key")
            + " -out " + Path(name + ".crt"));
    }

    void Leaf(const std::string& name, const std::string& subject, const std::string& issuer,
              int days, bool ca)
    {
        const std::string ext = Path(name + ".ext");
        // The extensions are passed in a file at signing time. The basicConstraints line is what
        // makes the result a CA or an ordinary leaf.
        CorvaneTest::WriteFile(ext, ca ? "basicConstraints=critical,CA:TRUE\nkeyUsage=keyCertSign\n"
                                       : "basicConstraints=CA:FALSE\n");
        Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '" + subject
            + "' -keyout " + Path(name + ".key") + " -out " + Path(name + ".csr"));
        // The counter is raised before use, so the first certificate signed here gets serial 101
        // and each later one a new number.
        Run("openssl x509 -req -in " + Path(name + ".csr") + " -CA " + Path(issuer + ".crt")
            + " -CAkey " + Path(issuer + ".key") + " -set_serial " + std::to_string(++m_serial)
            + " -days " + std::to_string(days) + " -extfile " + ext + " -out " + Path(name + ".crt"));
    }

    TempDir m_dir;
    int m_serial = 100;
    std::map<std::string, std::string> m_fingerprints;
};

// Generating the keys and certificates starts many openssl processes, so this is done once for the
// suite. The tests only read from the shared Pki, which keeps them independent of their order.
class DeviceCertificateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pki = new Pki(); }
    static void TearDownTestSuite()
    {
        delete s_pki;
        s_pki = nullptr;
    }

    // A checker that knows the two maker roots, with roots from `files`.
    std::unique_ptr<DeviceCertificate> Checker(const std::vector<std::string>& files, int64_t now = 0)
    {
        auto checker = std::make_unique<DeviceCertificate>();
        checker->SetTrustAnchors({s_pki->Fingerprint("root"), s_pki->Fingerprint("root2"),
                                  "0000000000000000000000000000000000000000"},
                                 {kIssuerName, kIssuerName2});
        std::vector<std::string> paths;
        for (const auto& f : files)
            paths.push_back(s_pki->Path(f));
        checker->SetRootCAPaths(paths);
        // Zero means that no clock is set and the checker keeps the one it has.
        if (now)
            checker->SetClock([now] { return now; });
        // The root check comes last because it depends on the anchors, the paths and the clock set
        // above; run earlier, it would judge the roots without them.
        checker->CheckRootCA();
        return checker;
    }

    static Pki* s_pki;
};

Pki* DeviceCertificateTest::s_pki = nullptr;

} // namespace

TEST_F(DeviceCertificateTest, RootStatus)
{
    // One day past the root's end date, which makes an otherwise accepted root count as expired.
    const int64_t farFuture = s_pki->NotAfter("root") + 86400;
    struct Case {
        std::vector<std::string> files;
        int64_t now;
        std::string status;
    } cases[] = {
        {{"missing1.crt", "missing2.crt", "missing3.crt"}, 0, DeviceCertificate::InvalidRoot},
        {{}, 0, DeviceCertificate::InvalidRoot},
        {{"root.crt", "root2.crt", "missing.crt"}, 0, ""}, // a stored root is not spoilt by a missing file
        {{"missing.crt", "root.crt", "root2.crt"}, 0, ""},
        {{"notpem.crt"}, 0, DeviceCertificate::InvalidRoot},
        {{"notpem.crt", "root.crt"}, 0, ""},
        {{"other.crt"}, 0, DeviceCertificate::InvalidRoot},      // unknown fingerprint
        {{"fakeroot.crt"}, 0, DeviceCertificate::InvalidRoot},   // right name, wrong key
        {{"leaf.crt"}, 0, DeviceCertificate::InvalidRoot},       // not a CA
        {{"root.crt"}, farFuture, DeviceCertificate::ExpiredRoot},
        {{"missing.crt", "root.crt"}, farFuture, DeviceCertificate::ExpiredRoot},
    };
    // Each case gets a new checker, so a root loaded for one line cannot influence the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        EXPECT_EQ(Checker(c.files, c.now)->RootCAStatus(), c.status);
    }
}

TEST_F(DeviceCertificateTest, DeviceResults)
{
    // One hour past the end of the one-day leaf is still years before the root ends, so
    // DeviceExpired is expected and not a root error.
    const int64_t afterShort = s_pki->NotAfter("short") + 3600;
    struct Case {
        const char* certificate;
        std::vector<std::string> roots;
        int64_t now;
        std::string result;
        std::string mac; // "untouched" when the caller's text must stay
    } cases[] = {
        {"leaf", {"root.crt", "root2.crt", "missing.crt"}, 0, DeviceCertificate::Certified, "A1B2C3D4E5F6"},
        {"leaf2", {"missing.crt", "root.crt", "root2.crt"}, 0, DeviceCertificate::Certified, "001122334455"},
        {"nocn", {"root.crt"}, 0, DeviceCertificate::Certified, ""},
        {"leaf2", {"root.crt"}, 0, DeviceCertificate::InvalidChain, "001122334455"},
        {"viainter", {"root.crt"}, 0, DeviceCertificate::InvalidChain, "0A0B0C0D0E0F"},
        {"fake", {"root.crt"}, 0, DeviceCertificate::InvalidChain, "0F0E0D0C0B0A"},
        {"leaf", {"missing.crt"}, 0, DeviceCertificate::InvalidRoot, "A1B2C3D4E5F6"},
        {"unknown", {"root.crt"}, 0, DeviceCertificate::Unknown, "untouched"},
        {"self", {"root.crt"}, 0, DeviceCertificate::SelfSigned, "untouched"},
        {"makerca", {"root.crt"}, 0, DeviceCertificate::SelfSigned, "untouched"},
        {"root", {"root.crt"}, 0, DeviceCertificate::SelfSigned, "untouched"},
        {"short", {"root.crt"}, afterShort, DeviceCertificate::DeviceExpired, "AABBCCDDEEFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        auto checker = Checker(c.roots, c.now);
        auto certificate = s_pki->Load(c.certificate);
        ASSERT_TRUE(certificate);
        // The preset text separates two outcomes: Unknown and SelfSigned leave it alone, while a
        // maker certificate without a common name, "nocn", replaces it with an empty string.
        std::string mac = "untouched";
        EXPECT_EQ(checker->CheckDeviceCertificate(certificate.get(), mac), c.result);
        EXPECT_EQ(mac, c.mac);
    }

    std::string mac = "untouched";
    EXPECT_EQ(Checker({"root.crt"})->CheckDeviceCertificate(nullptr, mac), DeviceCertificate::Unknown);
    EXPECT_EQ(mac, "untouched");
    EXPECT_EQ(DeviceCertificate::GetMacAddressByCertificate(nullptr), "");
}

// The validity boundary is judged in UTC whatever the local time zone.
TEST_F(DeviceCertificateTest, ExpiryBoundaryInUtc)
{
    // A checker that took the end date for local time would be off by 14 hours here, far more than
    // the one-second steps tested below.
    const CorvaneTest::ScopedTimeZone zone("Pacific/Kiritimati"); // UTC+14

    const int64_t notAfter = s_pki->NotAfter("leaf");
    // The end date itself still counts as valid; the certificate is expired from one second later.
    const std::pair<int64_t, bool> cases[] = {{notAfter - 1, false}, {notAfter, false}, {notAfter + 1, true}};
    auto certificate = s_pki->Load("leaf");
    for (const auto& [now, expired] : cases) {
        DeviceCertificate checker;
        // The capture makes a copy under the same name, because C++17 does not let a lambda
        // capture a structured binding directly.
        checker.SetClock([now = now] { return now; });
        EXPECT_EQ(checker.IsCertificateExpired(certificate.get()), expired) << now - notAfter;
    }
}

TEST_F(DeviceCertificateTest, InstanceIsOne)
{
    EXPECT_EQ(&DeviceCertificate::Instance(), &DeviceCertificate::Instance());
}
