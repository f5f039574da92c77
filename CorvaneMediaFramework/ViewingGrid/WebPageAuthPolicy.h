#pragma once

#include <QUrl>

namespace Corvane::Media {

// When a web tile may hand its stored credentials to the page engine. The
// credentials belong to the tile's page: they are given only to the server
// of that page (same scheme, host and port), never to a proxy, never over
// plain http unless the user allowed it for this page, and only once per
// server and realm until the tile's credentials change, so a wrong password
// fails instead of being offered again and again.
class WebPageAuthPolicy
{
public:
    enum class Decision {
        EngineDefault, // the tile does not use stored credentials
        Answer,
        Refuse,
    };

    static Decision decide(const QUrl& pageUrl, const QUrl& requestUrl, bool useAuth, bool allowPlainHttp,
                           bool isProxy, bool alreadyAnswered);
    static bool sameServer(const QUrl& a, const QUrl& b);
};

} // namespace Corvane::Media
