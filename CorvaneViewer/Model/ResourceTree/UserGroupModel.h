#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoreServiceEvent.h>

class QCoreServiceManager;

// What the logged-in user may do, for the bindings of one window: read from
// the object cache at every read, announced again after each full
// information load (the only event that replaces the user's records).
class UserGroupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(bool playback READ playback NOTIFY playbackChanged)
    Q_PROPERTY(bool exportVideo READ exportVideo NOTIFY exportVideoChanged)
    Q_PROPERTY(bool ptzControl READ ptzControl NOTIFY ptzControlChanged)
    Q_PROPERTY(bool audio READ audio NOTIFY audioChanged)
    Q_PROPERTY(bool mic READ mic NOTIFY micChanged)

public:
    explicit UserGroupModel(QObject* parent = nullptr);
    explicit UserGroupModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~UserGroupModel() override;

    QString userId() const;
    bool isAdmin() const;
    bool playback() const;
    bool exportVideo() const;
    bool ptzControl() const;
    bool audio() const;
    bool mic() const;

signals:
    void userIdChanged();
    void isAdminChanged();
    void playbackChanged();
    void exportVideoChanged();
    void ptzControlChanged();
    void audioChanged();
    void micChanged();

private:
    void onCoreServiceEvent(const QCoreServiceEventPtr& event);

    QPointer<QCoreServiceManager> m_bridge;
};
