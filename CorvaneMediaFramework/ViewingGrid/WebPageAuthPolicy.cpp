#include "WebPageAuthPolicy.h"

namespace Corvane::Media {

namespace {
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

bool WebPageAuthPolicy::sameServer(const QUrl& a, const QUrl& b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

WebPageAuthPolicy::Decision WebPageAuthPolicy::decide(const QUrl& pageUrl, const QUrl& requestUrl, bool useAuth,
                                                      bool allowPlainHttp, bool isProxy, bool alreadyAnswered)
{
    if (!useAuth)
        return Decision::EngineDefault;
    if (isProxy || alreadyAnswered || !sameServer(pageUrl, requestUrl))
        return Decision::Refuse;
    const QString scheme = requestUrl.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return Decision::Answer;
    if (scheme == QLatin1String("http") && allowPlainHttp)
        return Decision::Answer;
    return Decision::Refuse;
}

} // namespace Corvane::Media
