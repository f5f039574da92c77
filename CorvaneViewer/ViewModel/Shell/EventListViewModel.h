#pragma once

#include <QCoreServiceEvent.h>

#include <QObject>
#include <QPointer>
#include <QString>

class EventListFilterProxyModel;
class EventListModel;
class EventModel;
class QCoreServiceManager;

namespace Corvane {
class QLocalSettings;
}

// The alarm panel beside the video wall: the rule actions that show an event
// in the panel and the priority alarms (held on top until played) become
// rows of one list shared by every window, published as
// "eventListViewModel". Rows change only through core events, the priority
// alarm test and clear(). GUI thread only; events come from the bridge on this thread.
class EventListViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(EventListModel* eventListModel READ eventListModel NOTIFY eventListModelChangedEvent)
    Q_PROPERTY(EventListFilterProxyModel* eventListFilterProxyModel READ eventListFilterProxyModel NOTIFY
                   eventListFilterProxyModelChangedEvent)
    Q_PROPERTY(bool eventTestVisible READ eventTestVisible WRITE setEventTestVisible NOTIFY eventTestVisibleChanged)

public:
    // The process-wide panel over the bridge and its settings, kept until
    // exit.
    static EventListViewModel* instance();

    // Reads the row limit and the test flag from `settings` once; the test
    // channel is read from them at every test.
    EventListViewModel(QCoreServiceManager* bridge, Corvane::QLocalSettings* settings, QObject* parent = nullptr);
    ~EventListViewModel() override;

    EventListModel* eventListModel() const { return m_events; }
    EventListFilterProxyModel* eventListFilterProxyModel() const { return m_proxy; }
    bool eventTestVisible() const { return m_eventTestVisible; }
    // Stores and notifies also when the value is the same; not saved.
    void setEventTestVisible(bool eventTestVisible);

    // Empties the list (logout).
    Q_INVOKABLE void clear();
    // A priority alarm for the settings' test channel, when the cache has it.
    Q_INVOKABLE void testPriorityAlarm();

    // Where playback of an alarm starts: a little before its device time,
    // further back while the device may still be writing it (it arrived
    // less than 30 s before `now`, UTC ms).
    static qlonglong playbackStartTime(qlonglong deviceTime, qlonglong utcTime, qlonglong now);
    Q_INVOKABLE qlonglong playbackStartTime(qlonglong deviceTime, qlonglong utcTime) const;
    // The operator played the alarm of a proxy row: an unplayed priority
    // alarm is marked played (and leaves the block); true when it was one.
    Q_INVOKABLE bool markPlayed(int proxyRow);

public slots:
    void coreServiceEventTriggered(QCoreServiceEventPtr event);

signals:
    void eventListModelChangedEvent(EventListModel* arg);
    void eventListFilterProxyModelChangedEvent(EventListFilterProxyModel* arg);
    void eventTestVisibleChanged(bool eventTestVisible);

private:
    // A row for a cached channel, null when the cache does not know it.
    EventModel* makeRow(const std::string& deviceId, const std::string& channelId, const QString& alarmType,
                        qlonglong utcTime, qlonglong deviceTime) const;
    void saveChannels(const QCoreServiceEventPtr& event);

    QPointer<QCoreServiceManager> m_bridge;
    QPointer<Corvane::QLocalSettings> m_settings;
    EventListModel* m_events;
    EventListFilterProxyModel* m_proxy;
    bool m_eventTestVisible = false;
};
