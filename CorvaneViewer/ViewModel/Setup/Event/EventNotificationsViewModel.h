#pragma once

// The notifications page: which event types and system event types pop up
// on this computer. The choice lives only in this computer's settings
// (group "Event": the hidden names and the two show-all switches); the
// bridge applies it to every event it receives. GUI thread only.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QCoreServiceManager;

namespace Corvane::Viewer {

class EventNotificationsViewModel : public QObject
{
    Q_OBJECT

public:
    explicit EventNotificationsViewModel(QObject* parent = nullptr);
    explicit EventNotificationsViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // The fixed names of each tab, in table order.
    static const QStringList& eventNames();
    static const QStringList& systemNames();

    Q_INVOKABLE QStringList getEventsList(const QString& type) const;
    Q_INVOKABLE bool isCheckedEvent(const QString& eventName);
    Q_INVOKABLE bool setEventNotification(const QString& eventName, bool isShow);
    Q_INVOKABLE bool isCheckedShowAll(const QString& type) const;
    Q_INVOKABLE void saveSettings(bool isEventShowAll, bool isSystemShowAll);
    Q_INVOKABLE void loadData();

private:
    QCoreServiceManager* m_bridge = nullptr;
    QHash<QString, bool> m_hiddenEventMap; // true: not notified
};

} // namespace Corvane::Viewer
