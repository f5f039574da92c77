/*
 * Vets root certificate files into an OpenSSL trust store and judges peer certificates against it,
 * giving each verdict as a text. SetTrustAnchors and SetRootCAPaths supply what CheckRootCA reads,
 * so they come first; CheckRootCA then fills the store and the root status, and
 * CheckDeviceCertificate relies on both. A peer certificate passes tests on its own content (CA
 * flag, issuer, dates) before the root status and the chain are looked at. The two Check methods
 * hold m_mutex while they work; the setters take no lock and belong before the checks start.
 */
#include "Http/DeviceCertificateCheck.h"

#include "Log.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace Corvane {
namespace {

constexpr const char* kDeviceCertificateCheckTag = LogTag::Http;

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// unique_ptr skips the deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Normalise(const std::string& fingerprint)
{
    std::string out;
    for (char c : fingerprint) {
        // "AB:CD 0F" becomes "abcd0f", the form VetRootFile builds from a digest, so the two
        // compare as plain strings.
        if (c == ':' || c == ' ')
            continue;
        out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return out;
}

// OpenSSL's one-line form of a name, cut at 255 characters.
std::string OneLine(X509_NAME* name)
{
    char buffer[256] = {};
    // The empty result matches no issuer, since SetTrustAnchors drops empty names.
    if (!name || !X509_NAME_oneline(name, buffer, sizeof buffer))
        return {};
    return buffer;
}

int64_t SystemNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DeviceCertificate& DeviceCertificate::Instance()
{
    static DeviceCertificate instance;
    return instance;
}

DeviceCertificate::DeviceCertificate()
    : m_store(X509_STORE_new()), m_storeContext(X509_STORE_CTX_new()), m_now(SystemNow)
{
    CLOG_DEBUG(kDeviceCertificateCheckTag, "DeviceCertificate::DeviceCertificate()");
}

DeviceCertificate::~DeviceCertificate()
{
    X509_STORE_CTX_free(m_storeContext);
    X509_STORE_free(m_store);
}

void DeviceCertificate::SetTrustAnchors(std::vector<std::string> rootFingerprints,
                                        std::vector<std::string> issuerNames)
{
    m_fingerprints.clear();
    for (const auto& f : rootFingerprints)
        m_fingerprints.push_back(Normalise(f));
    m_issuerNames.clear();
    for (auto& name : issuerNames)
        if (!name.empty()) // an empty name would match every issuer
            m_issuerNames.push_back(std::move(name));
}

void DeviceCertificate::SetRootCAPaths(std::vector<std::string> paths)
{
    m_rootCAPaths = std::move(paths);
}

void DeviceCertificate::SetClock(std::function<int64_t()> nowUtcSeconds)
{
    // An empty function restores the system clock, so m_now can be called without a test.
    m_now = nowUtcSeconds ? std::move(nowUtcSeconds) : SystemNow;
}

void DeviceCertificate::CheckRootCA()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A fresh store, so a second run does not keep roots of the first.
    X509_STORE_free(m_store);
    // VerifyCertificateChain hands m_store to the context anew on each call, so the store can be
    // replaced here.
    m_store = X509_STORE_new();

    // The roots are good when at least one file was stored; a missing or
    // rejected file beside a stored one does not spoil the others. With none
    // stored, the last failure tells why.
    bool anyStored = false;
    std::string lastFailure;
    for (const std::string& path : m_rootCAPaths) {
        bool stored = false;
        std::string failure = VetRootFile(path, stored);
        anyStored = anyStored || stored;
        // A file that is not PEM returns an empty text and so keeps the failure of an earlier
        // file.
        if (!failure.empty())
            lastFailure = std::move(failure);
    }
    // An empty status means success, so when nothing was stored and no failure text exists (no
    // paths, or no PEM file among them) InvalidRoot stands in.
    if (anyStored)
        m_rootCAStatus.clear();
    else
        m_rootCAStatus = lastFailure.empty() ? InvalidRoot : lastFailure;
    CLOG_DEBUG(kDeviceCertificateCheckTag, "DeviceCertificate::CheckRootCA() {}", m_rootCAStatus);
}

// An empty return alone does not mean the root was accepted; only stored tells that. The caller
// must pass it in as false, as it is not reset here.
std::string DeviceCertificate::VetRootFile(const std::string& path, bool& stored)
{
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return InvalidRoot;
    CLOG_DEBUG(kDeviceCertificateCheckTag, "DeviceCertificate::CheckRootCA() path: {}", path);
    X509Ptr certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return {}; // not PEM: no verdict of its own

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool digested = X509_digest(certificate.get(), EVP_sha1(), digest, &size) == 1;
    static const char hex[] = "0123456789abcdef";
    std::string fingerprint;
    for (unsigned int i = 0; digested && i < size; ++i) {
        // High half first: byte 0xA3 gives "a3".
        fingerprint.push_back(hex[digest[i] >> 4]);
        fingerprint.push_back(hex[digest[i] & 0x0f]);
    }
    CLOG_DEBUG(kDeviceCertificateCheckTag, "DeviceCertificate::CheckRootCA() fingerPrint:{}", fingerprint);

    // SHA-1 has 20 bytes, hence 40 digits; a failed digest leaves the text empty and counts as
    // unknown.
    const bool known = fingerprint.size() == 40
        && std::find(m_fingerprints.begin(), m_fingerprints.end(), fingerprint) != m_fingerprints.end();
    if (!digested || X509_check_ca(certificate.get()) == 0 || !known)
        return InvalidRoot;
    // Tested after the fingerprint, so ExpiredRoot is reported only for a known root.
    if (IsCertificateExpired(certificate.get()))
        return ExpiredRoot;
    // The store takes its own reference, so the certificate outlives the X509Ptr that frees it
    // here.
    if (X509_STORE_add_cert(m_store, certificate.get()) != 1)
        return RootStoreFailed;
    stored = true;
    return {};
}

std::string DeviceCertificate::CheckDeviceCertificate(X509* certificate, std::string& macAddress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!certificate) {
        CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate SSL_STATUS_UNKNOWN_CERTIFICATE");
        return Unknown;
    }
    // This asks whether the certificate may act as a CA; issuer and subject are not compared.
    if (X509_check_ca(certificate) != 0) {
        CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate SSL_STATUS_SUPPORT_SELF_SIGNED_CERTIFICATE");
        return SelfSigned;
    }
    if (!IsJZBDeviceCerificate(certificate)) {
        CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate SSL_STATUS_UNKNOWN_CERTIFICATE");
        return Unknown;
    }
    // Set before the remaining tests, so the caller also gets the address with DeviceExpired, a
    // root failure or InvalidChain.
    macAddress = GetMacAddressByCertificate(certificate);
    CLOG_DEBUG(kDeviceCertificateCheckTag, "CDeviceCertificate::CheckDeviceCertificate resultMacAddress={}", macAddress);
    if (IsCertificateExpired(certificate)) {
        CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate SSL_STATUS_JZB_DEVICE_CERTIFICATE_EXPIRED");
        return DeviceExpired;
    }
    // Without a stored root no chain can be verified, so the root failure becomes the verdict for
    // the device.
    if (!m_rootCAStatus.empty())
        return m_rootCAStatus;
    return VerifyCertificateChain(certificate);
}

bool DeviceCertificate::IsJZBDeviceCerificate(X509* certificate) const
{
    if (!certificate)
        return false;
    const std::string issuer = OneLine(X509_get_issuer_name(certificate));
    CLOG_DEBUG(kDeviceCertificateCheckTag, "IsJZBDeviceCerificate ={} ", issuer);
    // A configured name may match anywhere in the issuer line, with case respected.
    return std::any_of(m_issuerNames.begin(), m_issuerNames.end(),
                       [&issuer](const std::string& name) { return issuer.find(name) != std::string::npos; });
}

std::string DeviceCertificate::GetMacAddressByCertificate(X509* certificate)
{
    if (!certificate)
        return {};
    const std::string subject = OneLine(X509_get_subject_name(certificate));
    std::size_t begin = 0;
    // "/C=XX/CN=001122334455.local" is read as "", "C=XX" and "CN=001122334455.local", and the
    // last gives "001122334455". Without a dot the whole rest of the piece is returned. After the
    // last piece begin is size() + 1, which ends the loop.
    while (begin <= subject.size()) {
        std::size_t end = subject.find('/', begin);
        if (end == std::string::npos)
            end = subject.size();
        const std::string piece = subject.substr(begin, end - begin);
        const std::size_t cn = piece.find("CN=");
        if (cn != std::string::npos) {
            const std::string rest = piece.substr(cn + 3);
            std::string mac = rest.substr(0, rest.find('.'));
            CLOG_DEBUG(kDeviceCertificateCheckTag, "GetMacAddressByCertificate new = {}", mac);
            return mac;
        }
        begin = end + 1;
    }
    return {};
}

bool DeviceCertificate::IsCertificateExpired(X509* certificate) const
{
    // A missing certificate or an unreadable date counts as expired, so doubt never yields a valid
    // result.
    if (!certificate)
        return true;
    const time_t now = static_cast<time_t>(m_now());
    const ASN1_TIME* notBefore = X509_get0_notBefore(certificate);
    const ASN1_TIME* notAfter = X509_get0_notAfter(certificate);
    if (!notBefore || !notAfter)
        return true;
    // Both compare in UTC: -1 before, 0 equal, 1 after, -2 unreadable time.
    const int afterStart = ASN1_TIME_cmp_time_t(notBefore, now); // notBefore vs now
    const int beforeEnd = ASN1_TIME_cmp_time_t(notAfter, now);   // notAfter vs now
    if (afterStart == -2 || beforeEnd == -2)
        return true;
    // A certificate that is not yet valid counts as expired too: with notBefore 100 and now 50 the
    // first comparison gives 1. At exactly notBefore or notAfter the result is 0 and the
    // certificate is still valid.
    return afterStart > 0 || beforeEnd < 0;
}

// Takes no lock itself: CheckDeviceCertificate calls it with m_mutex held, and locking that
// non-recursive mutex again would deadlock. Direct callers must keep other checks away from the
// shared context.
std::string DeviceCertificate::VerifyCertificateChain(X509* certificate)
{
    bool ok = false;
    // The null last argument offers no intermediate certificates, so the issuers have to be found
    // in m_store.
    if (certificate && m_storeContext
        && X509_STORE_CTX_init(m_storeContext, m_store, certificate, nullptr) == 1) {
        // Must follow the init, which sets up fresh parameters; it makes the chain's dates follow
        // m_now, as IsCertificateExpired does.
        X509_STORE_CTX_set_time(m_storeContext, 0, static_cast<time_t>(m_now()));
        ok = X509_verify_cert(m_storeContext) == 1
            && X509_STORE_CTX_get_error(m_storeContext) == X509_V_OK;
        // Releases what this run attached to the context, so that the next init can reuse it.
        X509_STORE_CTX_cleanup(m_storeContext);
    }
    if (!ok) {
        CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate SSL_STATUS_INVALID_JZB_DEVICE_CERTIFICATE_CHAIN");
        return InvalidChain;
    }
    CLOG_DEBUG(kDeviceCertificateCheckTag, "CheckDeviceCertificate Jzb device certified");
    return Certified;
}

} // namespace Corvane
