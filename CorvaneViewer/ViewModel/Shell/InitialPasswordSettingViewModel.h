#pragma once

#include "ViewerRequest.h"

#include <QCoreServiceReply.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QCoreServiceManager;

// Behind the first-run screen: on a fresh installation the operator chooses
// the password of the built-in "admin" account, and this asks the core to
// create the service record, the administrators' group and that account.
// The password travels only as its digest under a new random user id.
// One process-wide instance, published as "initialPasswordSettingViewModel".
class InitialPasswordSettingViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChangedEvent)
    Q_PROPERTY(bool savePasswordChecked READ savePasswordChecked WRITE setSavePasswordChecked NOTIFY
                   savePasswordCheckedChanged)

public:
    static InitialPasswordSettingViewModel* instance();

    explicit InitialPasswordSettingViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~InitialPasswordSettingViewModel() override;

    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool savePasswordChecked() const { return m_savePasswordChecked; }
    void setSavePasswordChecked(bool checked);

    Q_INVOKABLE void initializePassword(QString password);

signals:
    void passwordChangedEvent(QString& arg);
    void savePasswordCheckedChanged(bool arg);
    void SendRequest(CorvaneViewerDefine::ViewerRequestSharedPtr request);

private:
    void onSetupReply(const QCoreServiceReplyPtr& reply, const QString& digest);

    QPointer<QCoreServiceManager> m_bridge;
    QString m_password;
    bool m_savePasswordChecked = false;
};
