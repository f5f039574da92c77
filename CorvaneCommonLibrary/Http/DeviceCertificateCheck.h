#pragma once

// Tells whether a device's TLS certificate was issued by the maker's own
// certificate authority. Advisory only: sessions go on whatever it says; the
// device model compares the MAC address in the certificate with the device's
// interfaces and keeps the result as the device's certificate status.
//
// Two phases: CheckRootCA vets the shipped root files once at start into a
// trust store; CheckDeviceCertificate then judges each peer certificate
// (serialised by one mutex, as all checks share one verification context).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct x509_st;           // X509
struct x509_store_st;     // X509_STORE
struct x509_store_ctx_st; // X509_STORE_CTX

namespace Corvane {

class DeviceCertificate
{
public:
    // Result texts of CheckDeviceCertificate.
    static constexpr const char* SelfSigned = "Self Signed Certificate";
    static constexpr const char* Unknown = "Unknown Certificate";
    static constexpr const char* DeviceExpired = "Device Certificate expired";
    static constexpr const char* InvalidChain = "Invalid Jzb Device Certificate chain";
    static constexpr const char* Certified = "Jzb device certified";
    // Root phase outcomes (empty: at least one root was stored).
    static constexpr const char* InvalidRoot = "Invalid root CA";
    static constexpr const char* ExpiredRoot = "Expired root CA";
    static constexpr const char* RootStoreFailed = "Jzb root CA stored fail";

    // The process-wide checker.
    static DeviceCertificate& Instance();

    DeviceCertificate();
    ~DeviceCertificate();
    DeviceCertificate(const DeviceCertificate&) = delete;
    DeviceCertificate& operator=(const DeviceCertificate&) = delete;

    // What the shipped roots are known by: their SHA-1 fingerprints (40
    // lower-case hex digits, colons allowed) and the issuer names that mark a
    // device certificate as the maker's. Set before CheckRootCA.
    void SetTrustAnchors(std::vector<std::string> rootFingerprints,
                         std::vector<std::string> issuerNames);
    // Root certificate files (PEM, first certificate of each), in order.
    void SetRootCAPaths(std::vector<std::string> paths);
    // Current UTC time in seconds since 1970; tests inject their own.
    void SetClock(std::function<int64_t()> nowUtcSeconds);

    // Vets every root file into a fresh trust store and sets the root status.
    void CheckRootCA();
    const std::string& RootCAStatus() const { return m_rootCAStatus; }

    // Judges a peer certificate (not taken over; null gives Unknown). Sets
    // macAddress only for a certificate from the maker's CA.
    std::string CheckDeviceCertificate(x509_st* certificate, std::string& macAddress);

    // Parts of the check, usable on their own.
    bool IsJZBDeviceCerificate(x509_st* certificate) const;
    static std::string GetMacAddressByCertificate(x509_st* certificate);
    bool IsCertificateExpired(x509_st* certificate) const;
    std::string VerifyCertificateChain(x509_st* certificate);

private:
    std::string VetRootFile(const std::string& path, bool& stored);

    std::vector<std::string> m_rootCAPaths;
    std::string m_rootCAStatus;
    x509_store_st* m_store = nullptr;
    x509_store_ctx_st* m_storeContext = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_fingerprints; // normalised: lower case, no colons
    std::vector<std::string> m_issuerNames;
    std::function<int64_t()> m_now;
};

} // namespace Corvane
