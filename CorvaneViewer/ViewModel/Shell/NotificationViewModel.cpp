#include "NotificationViewModel.h"

#include "EventListModel.h"
#include "EventModel.h"

#include <Events/CoreServiceEvents.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Utility/DataSaveProblems.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

namespace {

constexpr int kShowSystemAlarmPanelEvent = 10027;
constexpr int kShowSystemUpdatePanelEvent = 10041;
constexpr const char* kDataNotSaved = "SystemEvent.DataNotSaved";

QString LocalTimeText(qlonglong utcMsec)
{
    return Corvane::QLocaleManager::getInstance()->getDateTime(QDateTime::fromMSecsSinceEpoch(utcMsec));
}

} // namespace

NotificationViewModel* NotificationViewModel::instance()
{
    static NotificationViewModel* const model = new NotificationViewModel(QCoreServiceManager::Instance());
    return model;
}

NotificationViewModel::NotificationViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_events(new EventListModel(bridge, this))
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &NotificationViewModel::coreServiceEventTriggered);
    // The first failure to save the program's data, from whichever thread
    // met it, becomes one entry of the list.
    Corvane::DataSaveProblems::SetListener([this](const Corvane::DataSaveProblems::Problem& problem) {
        const QString source = QString::fromStdString(problem.path + ": " + problem.reason);
        QMetaObject::invokeMethod(
            this, [this, source] { appendDataNotSaved(source); }, Qt::QueuedConnection);
    });
}

NotificationViewModel::~NotificationViewModel()
{
    Corvane::DataSaveProblems::SetListener({});
}

void NotificationViewModel::appendDataNotSaved(const QString& source)
{
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    appendEntry(QString(), source, QString::fromLatin1(kDataNotSaved), LocalTimeText(now), now);
}

void NotificationViewModel::clear()
{
    CLOG_DEBUG(Corvane::LogTag::None, "NotificationViewModel::clear()");
    m_events->removeAll();
}

void NotificationViewModel::coreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    if (type == kShowSystemAlarmPanelEvent) {
        CLOG_INFO(Corvane::LogTag::None, "NotificationViewModel get CoreServiceEvent!! EventType={}",
                  event->eventData->EventTypeName());
        if (const auto alarm = std::dynamic_pointer_cast<Corvane::Core::ShowSystemAlarmPanelEvent>(event->eventData))
            appendSystemLog(alarm->eventLog);
    } else if (type == kShowSystemUpdatePanelEvent) {
        appendEntry(QString(), QString(), QStringLiteral("SystemEvent.UpdateSoftware"), QString(), 0);
    }
}

void NotificationViewModel::appendSystemLog(const Corvane::Core::EventLog& log)
{
    const QString type = QString::fromStdString(log.type);
    const qlonglong time = log.serviceUtcTimeMsec;
    if (log.isService) {
        CLOG_DEBUG(Corvane::LogTag::None, "isService: {} {}", log.type, log.serviceID);
        if (type == QLatin1String("SystemEvent.IFrameMode") || type == QLatin1String("SystemEvent.FullFrameMode"))
            appendEntry(QString(), QCoreApplication::translate("CorvaneLinguist", "Service"), type,
                        Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(time), time);
        return;
    }
    if (log.isDevice) {
        CLOG_DEBUG(Corvane::LogTag::None, "isDevice: {} {}", log.type, log.deviceID);
        Corvane::Core::Device device;
        if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindDevice(log.deviceID, device))
            return;
        appendEntry(QString::fromStdString(log.deviceID), QString::fromStdString(device.name), type,
                    LocalTimeText(time), time);
        return;
    }
    if (log.isStart) {
        CLOG_DEBUG(Corvane::LogTag::None, "isStart: {} {}", log.type, log.serviceID);
        return;
    }
    if (log.isChannel) {
        Corvane::Core::DeviceChannel channel;
        if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindChannel(log.deviceID, log.channelID, channel))
            return;
        appendEntry(QString::fromStdString(log.deviceID + "_" + log.channelID), QString::fromStdString(channel.name),
                    type, LocalTimeText(time), time);
    }
}

void NotificationViewModel::appendEntry(const QString& sourceId, const QString& sourceName, const QString& alarmType,
                                        const QString& occurrenceTime, qlonglong utcTime)
{
    auto* entry = new EventModel();
    entry->setSourceId(sourceId);
    entry->setSourceName(sourceName);
    entry->setAlarmType(alarmType);
    entry->setOccurrenceTime(occurrenceTime);
    entry->setUtcTime(utcTime);
    m_events->append(entry);
    emit newSystemAlarmReceived(sourceName, alarmType);
}
