#pragma once

#include "TreeSignatureVerifier.h"

#include <QMap>
#include <QPointer>
#include <QString>

namespace Corvane {
class SignatureVerifier;
}

// The resource tree's view of the program's signature verifier (the one
// the Qt bridge owns). When the verifier is gone it knows no result and
// starts nothing.
class BridgeTreeSignatureVerifier : public TreeSignatureVerifier
{
public:
    explicit BridgeTreeSignatureVerifier(Corvane::SignatureVerifier* verifier);

    QMap<QString, int> results() const override;
    void startVerify(const QString& nativePath) override;
    void cancelVerify(const QString& fileKey) override;

private:
    QPointer<Corvane::SignatureVerifier> m_verifier;
};
