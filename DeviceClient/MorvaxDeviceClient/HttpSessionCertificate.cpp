// The advisory device certificate check after a TLS handshake: its result is
// stored for the connect logic; the request goes on whatever it says.

#include "HttpSessionImpl.h"

#include "Log.h"

#include <openssl/x509.h>

#include "Http/DeviceCertificateCheck.h"

namespace Corvane::Device {

void HttpSession::Impl::checkCertificate()
{
    if (!m_checkCertificate || !m_io->sslStream)
        return;
    X509* certificate = SSL_get1_peer_certificate(m_io->sslStream->native_handle());
    if (certificate) {
        m_certResult = DeviceCertificate::Instance().CheckDeviceCertificate(certificate, m_certMacAddress);
        char name[256] = {};
        X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof name);
        CLOG_DEBUG(m_logPrefix.c_str(), "HTTPS CERT X509 NAME::{}", name);
        X509_free(certificate);
    }
    m_checkCertificate = false;
}

} // namespace Corvane::Device
