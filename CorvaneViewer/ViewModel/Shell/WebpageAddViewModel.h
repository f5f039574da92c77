#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCoreServiceManager;

// The web-page editor: a named URL with optional Digest credentials, saved
// as one web page record through the core. The stored password is never
// loaded back (a change needs it typed again) and never logged. One
// instance for the process, published to every window as
// "webpageAddViewModel". GUI thread only.
class WebpageAddViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString webpageName READ webpageName WRITE setWebpageName NOTIFY webpageNameChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool useAuth READ useAuth WRITE setUseAuth NOTIFY useAuthChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString userPassword READ userPassword WRITE setUserPassword NOTIFY userPasswordChanged)

public:
    static WebpageAddViewModel* instance();
    explicit WebpageAddViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~WebpageAddViewModel() override;

    QString webpageName() const { return m_webpageName; }
    void setWebpageName(const QString& name);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    bool useAuth() const { return m_useAuth; }
    void setUseAuth(bool use);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    QString userPassword() const { return m_userPassword; }
    void setUserPassword(const QString& password);
    QString webpageId() const { return m_webpageId; }

    // The window's OK checks, in order: the first message that applies, or
    // an empty string. An address with credentials in it ("user:pw@host")
    // is refused: they would be stored and shown in the clear.
    Q_INVOKABLE static QString inputError(const QString& name, const QString& url, bool useAuth, const QString& id,
                                          const QString& password);

signals:
    void webpageNameChanged(QString name);
    void urlChanged(QString url);
    void useAuthChanged(bool userAuth);
    void userIdChanged(QString userId);
    void userPasswordChanged(QString userPassword);

public slots:
    void saveWebpage();
    void resetModel();
    void setWebpage(const QString& webpageId);

private:
    QPointer<QCoreServiceManager> m_bridge;
    QString m_webpageId;
    QString m_webpageName;
    QString m_url;
    bool m_useAuth = false;
    QString m_userId;
    QString m_userPassword;
};
