/*
 * Settles each login request a device's web page raises. answer() looks up the record of
 * m_deviceId, passes the page address, the request's address and the state of this load to
 * WebPageAuthPolicy, and then calls dialogAccept or dialogReject on the request.
 * m_answeredThisLoad links the calls: a given answer sets it, while newLoad() and a real change of
 * device or page address clear it.
 */
#include "DeviceWebPageAuthenticator.h"

#include <WebPageAuthPolicy.h>

#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>

#include <QMetaObject>
#include <QVariant>

namespace Corvane::Viewer {

DeviceWebPageAuthenticator::DeviceWebPageAuthenticator(QObject* parent)
    : DeviceWebPageAuthenticator(QCoreServiceManager::Instance(), parent)
{
}

DeviceWebPageAuthenticator::DeviceWebPageAuthenticator(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
}

void DeviceWebPageAuthenticator::setDeviceId(const QString& id)
{
    // Setting the same id again returns early, so it does not allow a second answer within one
    // load.
    if (m_deviceId == id)
        return;
    m_deviceId = id;
    newLoad();
    emit deviceIdChanged();
}

void DeviceWebPageAuthenticator::setPageUrl(const QUrl& url)
{
    if (m_pageUrl == url)
        return;
    m_pageUrl = url;
    newLoad();
    emit pageUrlChanged();
}

void DeviceWebPageAuthenticator::newLoad()
{
    m_answeredThisLoad = false;
}

bool DeviceWebPageAuthenticator::answer(QObject* request)
{
    if (!request)
        return false;
    const QUrl url = request->property("url").toUrl();
    // AuthenticationDialogRequest.type: 0 the server, 1 a proxy.
    const bool isProxy = request->property("type").toInt() == 1;
    Core::Device device;
    // device is read further down only after an Answer decision; a missing bridge, database or
    // record makes known false for the policy.
    const bool known = m_bridge && m_bridge->DB() && m_bridge->DB()->FindDevice(m_deviceId.toStdString(), device);
    const auto decision = Media::WebPageAuthPolicy::decide(m_pageUrl, url, known, false, isProxy, m_answeredThisLoad);
    request->setProperty("accepted", true);
    if (decision == Media::WebPageAuthPolicy::Decision::Answer) {
        m_answeredThisLoad = true;
        QMetaObject::invokeMethod(request, "dialogAccept",
                                  Q_ARG(QString, QString::fromStdString(device.connectionInfo.user)),
                                  Q_ARG(QString, QString::fromStdString(device.connectionInfo.password)));
        ++m_answered;
        emit answeredCountChanged();
    } else {
        CLOG_INFO(Corvane::LogTag::None, "Device web page login of {} for {}://{}:{} not answered",
                  m_deviceId.toStdString(), url.scheme().toStdString(), url.host().toStdString(), url.port());
        // A refusal leaves m_answeredThisLoad as it was, so refusing a proxy request does not use
        // up the answer for the page itself.
        QMetaObject::invokeMethod(request, "dialogReject");
        ++m_refused;
        emit refusedCountChanged();
    }
    return true;
}

} // namespace Corvane::Viewer
