// The identity and database services' answers come from outside: any body
// must read as an error, a sign-in or the end of the upload, and the token
// a sign-in gives must reach the database call only as the value of its
// "auth" parameter (its one parameter), on the database's own host and
// path.
#include "StatisticsClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Corvane::StatisticsClient;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const StatisticsClient::Answer answer = StatisticsClient::ReadAnswer(body);
    if (answer.kind != StatisticsClient::Answer::Kind::SignedIn && !answer.idToken.isEmpty())
        std::abort();

    // The token from the answer, and the raw body as a token, a version and
    // a machine id.
    const QString raw = QString::fromUtf8(body);
    for (const QString& token : {answer.idToken, raw}) {
        const QString url = StatisticsClient::DatabaseCallUrl(QStringLiteral("https://db.example/usage"),
                                                              raw.left(16), raw.mid(16, 40), token);
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")
            || parsed.host() != QLatin1String("db.example") || !parsed.path().startsWith(QLatin1String("/usage/"))
            || !parsed.path().endsWith(QLatin1String(".json")))
            std::abort();
        // Qt's decoder replaces what it takes for no character (U+BFFFF and
        // the like), so the token is compared in its sent form.
        const QUrlQuery query(parsed);
        if (query.queryItems(QUrl::FullyEncoded).size() != 1
            || parsed.query(QUrl::FullyEncoded) != QStringLiteral("auth=") + QString::fromLatin1(QUrl::toPercentEncoding(token)))
            std::abort();
    }
    return 0;
}
