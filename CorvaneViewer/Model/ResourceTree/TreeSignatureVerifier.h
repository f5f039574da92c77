#pragma once

#include <QMap>
#include <QString>

// What the resource tree needs of the signature verifier of exported files:
// its stored results (file key -> item status 4..7), starting a check of a
// file and forgetting one. The verifier that implements it comes with the
// export code; until one is set, local files stay "not verified" (Normal).
class TreeSignatureVerifier
{
public:
    virtual ~TreeSignatureVerifier() = default;

    // A copy taken under the verifier's own lock.
    virtual QMap<QString, int> results() const = 0;
    virtual void startVerify(const QString& nativePath) = 0;
    virtual void cancelVerify(const QString& fileKey) = 0;
};
