#include "WebpageAddViewModel.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/Webpage.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Utility/AddressInput.h>

#include <QDebug>
#include <QUrl>
#include <QUuid>

#include <memory>

WebpageAddViewModel* WebpageAddViewModel::instance()
{
    static WebpageAddViewModel* const model = new WebpageAddViewModel(QCoreServiceManager::Instance());
    return model;
}

WebpageAddViewModel::WebpageAddViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    qDebug() << "WebpageAddViewModel()";
}

WebpageAddViewModel::~WebpageAddViewModel()
{
    qDebug() << "~WebpageAddViewModel()";
}

void WebpageAddViewModel::setWebpageName(const QString& name)
{
    m_webpageName = name;
    emit webpageNameChanged(m_webpageName);
}

void WebpageAddViewModel::setUrl(const QString& url)
{
    m_url = url;
    emit urlChanged(m_url);
}

void WebpageAddViewModel::setUseAuth(bool use)
{
    m_useAuth = use;
    emit useAuthChanged(m_useAuth);
}

void WebpageAddViewModel::setUserId(const QString& id)
{
    m_userId = id;
    emit userIdChanged(m_userId);
}

void WebpageAddViewModel::setUserPassword(const QString& password)
{
    m_userPassword = password;
    emit userPasswordChanged(m_userPassword);
}

QString WebpageAddViewModel::inputError(const QString& name, const QString& url, bool useAuth, const QString& id,
                                        const QString& password)
{
    if (name.isEmpty())
        return QStringLiteral("Enter the name.");
    // A web address as typed (http or https, the scheme may be left out),
    // ASCII only, without an account: one written into the address would be
    // stored and shown in the clear, and a password cut short by a '#', '?'
    // or '/' in it ("user:pa#ss@host") would keep its first part there.
    if (!Corvane::AddressInput::IsDeviceUrl(url))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check address."));
    if (useAuth && id.isEmpty())
        return QStringLiteral("Input ID");
    if (useAuth && password.isEmpty())
        return QStringLiteral("Please enter password.");
    return {};
}

void WebpageAddViewModel::resetModel()
{
    m_webpageId = QStringLiteral("");
    m_webpageName = QStringLiteral("");
    m_url = QStringLiteral("");
    m_useAuth = false;
    m_userId = QStringLiteral("");
    m_userPassword = QStringLiteral("");
    emit webpageNameChanged(m_webpageName);
    emit urlChanged(m_url);
    emit useAuthChanged(m_useAuth);
    emit userIdChanged(m_userId);
    emit userPasswordChanged(m_userPassword);
}

void WebpageAddViewModel::setWebpage(const QString& webpageId)
{
    m_webpageId = webpageId;
    Corvane::Core::Webpage page;
    if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindWebpage(webpageId.toStdString(), page))
        return;
    qDebug() << "WebpageAddViewModel::setWebpage " << webpageId << QString::fromUtf8(page.name.c_str())
             << QUrl(QString::fromUtf8(page.url.c_str())).toString(QUrl::RemoveUserInfo)
             << QString::fromUtf8(page.userName.c_str());
    setWebpageName(QString::fromUtf8(page.name.c_str()));
    setUrl(QString::fromUtf8(page.url.c_str()));
    setUseAuth(page.useAuth);
    setUserId(page.useAuth ? QString::fromUtf8(page.userName.c_str()) : QStringLiteral(""));
    // The stored password stays in the store.
    setUserPassword(QStringLiteral(""));
}

void WebpageAddViewModel::saveWebpage()
{
    qDebug() << "WebpageAddViewModel::addWebpage() " << m_webpageName;
    if (!m_bridge)
        return;
    Corvane::Core::Webpage page;
    page.webpageID = m_webpageId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()
                                           : m_webpageId.toStdString();
    page.name = m_webpageName.toUtf8().toStdString();
    page.url = m_url.toUtf8().toStdString();
    page.useAuth = m_useAuth;
    page.userName = m_useAuth ? m_userId.toUtf8().toStdString() : std::string();
    page.password = m_useAuth ? m_userPassword.toUtf8().toStdString() : std::string();
    auto request = std::make_shared<Corvane::Core::SaveWebpageRequest>();
    request->webpage = page;
    const QString name = m_webpageName;
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::SaveWebpage, this, request,
                                   [name](const QCoreServiceReplyPtr& reply) {
                                       if (reply && reply->isSuccess())
                                           qDebug() << "WebpageAddViewModel::addWebpage - RequestToCoreService : "
                                                       "add success "
                                                    << name;
                                       else
                                           qDebug() << "WebpageAddViewModel::addWebpage - RequestToCoreService : "
                                                       "add fail "
                                                    << name;
                                   });
}
