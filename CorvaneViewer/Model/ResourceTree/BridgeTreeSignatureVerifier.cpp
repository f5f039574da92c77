#include "BridgeTreeSignatureVerifier.h"

#include <SignatureVerifier/SignatureVerifier.h>

BridgeTreeSignatureVerifier::BridgeTreeSignatureVerifier(Corvane::SignatureVerifier* verifier)
    : m_verifier(verifier)
{
}

QMap<QString, int> BridgeTreeSignatureVerifier::results() const
{
    QMap<QString, int> results;
    if (!m_verifier)
        return results;
    const auto stored = m_verifier->results();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        results.insert(it.key(), it.value());
    return results;
}

void BridgeTreeSignatureVerifier::startVerify(const QString& nativePath)
{
    if (m_verifier)
        m_verifier->startVerify(nativePath);
}

void BridgeTreeSignatureVerifier::cancelVerify(const QString& fileKey)
{
    if (m_verifier)
        m_verifier->cancelVerify(fileKey);
}
