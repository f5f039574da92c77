#pragma once

// Answers the login of a device's web page from C++, with the device's
// stored account, so the password never becomes a QML value. The answer
// goes once per load, only to the page's own server (scheme, host and
// port), never to a proxy and never over plain http; every other request
// is refused, so a wrong password fails instead of being offered again.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QCoreServiceManager;

namespace Corvane::Viewer {

class DeviceWebPageAuthenticator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl WRITE setPageUrl NOTIFY pageUrlChanged)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY answeredCountChanged)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY refusedCountChanged)

public:
    explicit DeviceWebPageAuthenticator(QObject* parent = nullptr);
    explicit DeviceWebPageAuthenticator(QCoreServiceManager* bridge, QObject* parent = nullptr);

    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& id);
    QUrl pageUrl() const { return m_pageUrl; }
    void setPageUrl(const QUrl& url);
    int answeredCount() const { return m_answered; }
    int refusedCount() const { return m_refused; }

    // The engine's AuthenticationDialogRequest: accepted with the device's
    // account or rejected. Always handled here (true), so no login dialog
    // of the engine asks the operator.
    Q_INVOKABLE bool answer(QObject* request);
    // A new load of the page may be answered once again.
    Q_INVOKABLE void newLoad();

signals:
    void deviceIdChanged();
    void pageUrlChanged();
    void answeredCountChanged();
    void refusedCountChanged();

private:
    QPointer<QCoreServiceManager> m_bridge;
    QString m_deviceId;
    QUrl m_pageUrl;
    bool m_answeredThisLoad = false;
    int m_answered = 0;
    int m_refused = 0;
};

} // namespace Corvane::Viewer
