#include "EventListViewModel.h"

#include "EventListFilterProxyModel.h"
#include "EventListModel.h"
#include "EventModel.h"

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QModelIndex>

#include <memory>
#include <string>

namespace {

constexpr int kSaveChannelsEvent = 10023;
constexpr int kShowEventPanelEvent = 10028;
constexpr int kPriorityAlarmEvent = 10039;
constexpr const char* kTestAlarmType = "AlertAlarm";
constexpr qlonglong kRecentAlarmMs = 30000;
constexpr qlonglong kRecentAlarmLeadMs = 31000;
constexpr qlonglong kAlarmLeadMs = 6000;

QString LocalTimeText(qlonglong utcMsec)
{
    return Corvane::QLocaleManager::getInstance()->getDateTime(QDateTime::fromMSecsSinceEpoch(utcMsec));
}

} // namespace

EventListViewModel* EventListViewModel::instance()
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    static EventListViewModel* const model = new EventListViewModel(bridge, bridge ? bridge->Settings() : nullptr);
    return model;
}

EventListViewModel::EventListViewModel(QCoreServiceManager* bridge, Corvane::QLocalSettings* settings,
                                       QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_settings(settings)
    , m_events(new EventListModel(bridge, this))
    , m_proxy(new EventListFilterProxyModel(this))
{
    setEventTestVisible(m_settings && m_settings->eventTestVisible());
    m_events->setMaxEventCount(m_settings ? m_settings->maxEventCount() : 0);
    m_proxy->setSourceModel(m_events);
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &EventListViewModel::coreServiceEventTriggered);
}

EventListViewModel::~EventListViewModel()
{
    qDebug() << "EventListViewModel::~EventListViewModel()";
}

void EventListViewModel::setEventTestVisible(bool eventTestVisible)
{
    m_eventTestVisible = eventTestVisible;
    emit eventTestVisibleChanged(m_eventTestVisible);
}

void EventListViewModel::clear()
{
    qDebug() << "EventListViewModel::clear()";
    m_events->removeAll();
}

EventModel* EventListViewModel::makeRow(const std::string& deviceId, const std::string& channelId,
                                        const QString& alarmType, qlonglong utcTime, qlonglong deviceTime) const
{
    Corvane::Core::DeviceChannel channel;
    if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindChannel(deviceId, channelId, channel))
        return nullptr;
    auto* row = new EventModel();
    row->setSourceId(QString::fromStdString(deviceId + "_" + channelId));
    row->setSourceName(QString::fromStdString(channel.name));
    row->setAlarmType(alarmType);
    row->setOccurrenceTime(LocalTimeText(utcTime));
    row->setUtcTime(utcTime);
    row->setDeviceTime(deviceTime);
    return row;
}

void EventListViewModel::coreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case kShowEventPanelEvent: {
        const auto shown = std::dynamic_pointer_cast<Corvane::Core::ShowEventPanelEvent>(event->eventData);
        if (!shown)
            return;
        const Corvane::Core::EventLog& log = shown->eventLog;
        const QString type = QString::fromStdString(log.type);
        EventModel* row =
            makeRow(log.deviceID, log.channelID, type, log.serviceUtcTimeMsec, log.deviceUtcTimeMsec);
        if (!row)
            return;
        row->setIsPriorityAlarm(false);
        const QByteArray key = type.toUtf8();
        row->blockSignals(true);
        row->setAlarmName(QCoreApplication::translate("CorvaneLinguist", key.constData()));
        row->blockSignals(false);
        m_events->insertFirst(row);
        return;
    }
    case kPriorityAlarmEvent: {
        const auto alarm = std::dynamic_pointer_cast<Corvane::Core::PriorityAlarmEvent>(event->eventData);
        if (!alarm)
            return;
        // The alarm is named after the rule that raised it.
        const QString type = QString::fromStdString(alarm->ruleName);
        EventModel* row =
            makeRow(alarm->deviceID, alarm->channelID, type, alarm->utcTimeMsec, alarm->deviceUtcTimeMsec);
        if (!row)
            return;
        row->setIsPriorityAlarm(true);
        row->blockSignals(true);
        row->setAlarmName(type);
        row->blockSignals(false);
        m_events->insertFirst(row);
        return;
    }
    case kSaveChannelsEvent:
        saveChannels(event);
        return;
    default:
        return;
    }
}

void EventListViewModel::saveChannels(const QCoreServiceEventPtr& event)
{
    const auto saved = std::dynamic_pointer_cast<Corvane::Core::SaveChannelsEvent>(event->eventData);
    if (!saved)
        return;
    for (const Corvane::Core::DeviceChannel& channel : saved->channels) {
        const QString key = QString::fromStdString(channel.deviceID + "_" + channel.channelID);
        const QString name = QString::fromStdString(channel.name);
        m_events->updateSourceName(key, name);
        qDebug() << "EventListViewModel::Event_SaveChannels() Channel:" << key << name;
    }
}

void EventListViewModel::testPriorityAlarm()
{
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    const QString deviceId = m_settings ? m_settings->eventTestDeviceId() : QString();
    const QString cameraId = m_settings ? m_settings->eventTestCameraId() : QString();
    EventModel* row =
        makeRow(deviceId.toStdString(), cameraId.toStdString(), QString::fromLatin1(kTestAlarmType), now, now);
    if (!row) {
        qDebug() << "EventListViewModel::testPriorityAlarm() return - cannot find channel " << deviceId << cameraId;
        return;
    }
    row->setIsPriorityAlarm(true);
    qDebug() << "EventListViewModel::testPriorityAlarm()" << row->sourceId() << deviceId << cameraId
             << row->sourceName() << row->occurrenceTime();
    m_events->insertFirst(row);
}

qlonglong EventListViewModel::playbackStartTime(qlonglong deviceTime, qlonglong utcTime, qlonglong now)
{
    return deviceTime - (now - utcTime < kRecentAlarmMs ? kRecentAlarmLeadMs : kAlarmLeadMs);
}

qlonglong EventListViewModel::playbackStartTime(qlonglong deviceTime, qlonglong utcTime) const
{
    return playbackStartTime(deviceTime, utcTime, QDateTime::currentMSecsSinceEpoch());
}

bool EventListViewModel::markPlayed(int proxyRow)
{
    const QModelIndex row = m_proxy->index(proxyRow, 0);
    if (!row.isValid() || !row.data(EventListModel::IsPriorityAlarmRole).toBool() ||
        row.data(EventListModel::PlayedRole).toBool())
        return false;
    return m_proxy->setData(row, true, EventListModel::PlayedRole);
}
