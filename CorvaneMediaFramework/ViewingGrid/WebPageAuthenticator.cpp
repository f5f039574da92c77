#include "WebPageAuthenticator.h"

#include "WebPageAuthPolicy.h"

#include <QMetaObject>
#include <QUrl>
#include <QVariant>

namespace Corvane::Media {

void WebPageAuthenticator::setItemModel(MediaLayoutItemViewModel* model)
{
    if (m_itemModel == model)
        return;
    if (m_itemModel)
        disconnect(m_itemModel, nullptr, this, nullptr);
    m_itemModel = model;
    if (model)
        connect(model, &MediaLayoutItemViewModel::webPageAuthChanged, this, &WebPageAuthenticator::reset);
    reset();
    emit itemModelChanged();
}

void WebPageAuthenticator::setAllowPlainHttp(bool allow)
{
    if (m_allowPlainHttp == allow)
        return;
    m_allowPlainHttp = allow;
    emit allowPlainHttpChanged();
}

void WebPageAuthenticator::reset()
{
    m_answeredServers.clear();
}

bool WebPageAuthenticator::answer(QObject* request)
{
    if (!request || !m_itemModel)
        return false;
    const QUrl url = request->property("url").toUrl();
    // AuthenticationDialogRequest.type: 0 the server, 1 a proxy.
    const bool isProxy = request->property("type").toInt() == 1;
    const QString key = url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
                        + QString::number(url.port()) + QLatin1Char('/') + request->property("realm").toString();
    const auto decision = WebPageAuthPolicy::decide(m_itemModel->webPageUrl(), url, m_itemModel->webPageUseAuth(),
                                                    m_allowPlainHttp, isProxy, m_answeredServers.contains(key));
    if (decision == WebPageAuthPolicy::Decision::EngineDefault)
        return false;
    request->setProperty("accepted", true);
    if (decision == WebPageAuthPolicy::Decision::Answer) {
        m_answeredServers.insert(key);
        QMetaObject::invokeMethod(request, "dialogAccept", Q_ARG(QString, m_itemModel->webPageUser()),
                                  Q_ARG(QString, m_itemModel->webPagePassword()));
        ++m_answered;
        emit answeredCountChanged();
    } else {
        QMetaObject::invokeMethod(request, "dialogReject");
        ++m_refused;
        emit refusedCountChanged();
    }
    return true;
}

} // namespace Corvane::Media
