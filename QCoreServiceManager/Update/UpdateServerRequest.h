#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

// The one way the program's update checkers and firmware downloads ask the
// update server: HTTPS only, the server's certificate and host verified
// against the system's authorities and the extra-trusted CA file of the
// local settings, redirects only to HTTPS, and a time limit on every
// transfer, so a silent server cannot hold a caller.
class UpdateServerRequest
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    // Information files are small; anything larger is not one.
    static constexpr qint64 MaxInfoFileBytes = 1024 * 1024;

    // False for anything but an https address with a host.
    static bool IsAllowed(const QUrl& url);
    // A GET request for `url` with the rules above; caFile may be empty.
    static QNetworkRequest Make(const QUrl& url, const QString& caFile,
                                std::chrono::milliseconds timeout = DefaultTimeout);
    // True for a name that stays in the folder it is joined to: not empty,
    // no "/" or "\\", not "." or "..", no control character.
    static bool IsPlainFileName(const QString& name);
};
