/*
 * Builds the rows of the event log table in the worker and sends them with their sort orders and
 * filter values in one signal. process() hands a result to the base class, which runs build();
 * that walks the records once and composes the time, channel, event and description texts of each.
 * Channel and event names are remembered for the length of a pass, so the lookups are made once
 * per distinct value and not per row. Unlike in the audit log, each record gets a row, so row and
 * record numbers agree.
 */
#include "EventLogThread.h"

#include "LogTableText.h"

#include <Locale/LanguageManager.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/DeviceChannel.h>

#include <QHash>
#include <QPointer>
#include <QtGlobal>

#include <map>
#include <string>
#include <utility>

using namespace Corvane::Viewer;

namespace {

// The event types are shown by their translation keys (the type names after
// LanguageManager's renames); listed here so that refreshing the catalogues
// keeps them. The catalogues give each its readable text ("Motion detection").
[[maybe_unused]] const char* const kEventTypeKeys[] = {
    QT_TRANSLATE_NOOP("CorvaneLinguist", "AlarmInput"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "NetworkAlarmInput"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "AudioAnalytics"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "AudioDetection"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DefocusDetection"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DeviceFanStatus"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DevicePowerStatus"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DeviceRecordingStatus"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DeviceStorageStatus"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DeviceSystemConnected"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DeviceSystemDisconnected"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "FaceDetection"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Firmware"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "FogDetection"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "MotionDetection"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Overload"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Tampering"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Tracking"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "VideoAnalytics"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Videoloss"),
};

} // namespace

EventLogThread::EventLogThread(QCoreServiceManager* bridge, QObject* parent)
    : LogWorkerThread(parent)
    , m_bridge(bridge)
{
    // The signal's argument types must be registered with Qt before a queued connection can
    // deliver them to another thread.
    RegisterLogTableMetaTypes();
}

EventLogThread::~EventLogThread()
{
    // Waits here because build() and the members it uses belong to this class and would be gone by
    // the time the base destructor runs.
    stopAndWait();
}

// The result of handOver() only selects the log line; the records are handed over in both cases.
void EventLogThread::process(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                             std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs)
{
    if (handOver(std::move(deletedDevices), std::move(eventLogs)))
        CLOG_DEBUG(Corvane::LogTag::None, "EventLogThread::process() restart thread");
    else
        CLOG_DEBUG(Corvane::LogTag::None, "EventLogThread::process() start thread");
}

// Lists the source parameters and then the data parameters, each group in the key order of its
// map. Source {"Input": "1"} with data {"Level": "5", "State": "on"} gives "Input=1 , Level=5 ,
// State=on"; two empty maps give an empty text.
QString EventLogThread::getDescription(const Corvane::Core::EventLog& record)
{
    // Built once per row of a result of up to a million rows: plain ASCII
    // parameters (nearly all) are joined as bytes and turned into one text.
    std::string ascii;
    bool isAscii = true;
    auto join = [&ascii, &isAscii](const std::map<std::string, std::string>& parameters) {
        for (const auto& [key, value] : parameters) {
            // Tests the whole text so far, which also separates the last source parameter from the
            // first data parameter. Even a pair of empty strings leaves its "=", so the following
            // pair still gets a separator.
            if (!ascii.empty())
                ascii += " , ";
            ascii += key;
            ascii += '=';
            ascii += value;
            // The cast matters where char is signed: the byte 0xC3 would be -61 there and pass as
            // less than 0x80.
            for (const std::string* part : {&key, &value})
                for (const char c : *part)
                    isAscii = isAscii && static_cast<unsigned char>(c) < 0x80;
        }
    };
    join(record.sourceParameters);
    join(record.dataParameters);
    // Below 0x80, Latin-1 and UTF-8 mean the same characters, so the cheaper conversion gives the
    // same text as the decoding further down.
    if (isAscii)
        return QString::fromLatin1(ascii.data(), static_cast<int>(ascii.size()));

    // Each name and value decoded on its own, so that a malformed sequence
    // reads the same wherever it stands.
    QString text;
    // Has to use the same separators and order as join above, or descriptions would differ in form
    // depending on their characters.
    auto append = [&text](const std::map<std::string, std::string>& parameters) {
        for (const auto& [key, value] : parameters) {
            if (!text.isEmpty())
                text += QStringLiteral(" , ");
            text += QString::fromStdString(key) + QLatin1Char('=') + QString::fromStdString(value);
        }
    };
    append(record.sourceParameters);
    append(record.dataParameters);
    return text;
}

QString EventLogThread::getEventName(const QString& type)
{
    const QString key = Corvane::LanguageManager::getInstance()->convertEventTypeToTranslateKey(type);
    const QString name = Linguist(key);
    // A type without a translation shows its raw name instead of an empty cell.
    return name.isEmpty() ? type : name;
}

// Shows a span when an end is set and differs from the service time; otherwise the service time
// alone. A span starts at the device's time, not at the service's.
QString EventLogThread::dateTimeText(const Corvane::Core::EventLog& record)
{
    const Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
    if (record.endUtcTimeMsec != 0 && record.endUtcTimeMsec != record.serviceUtcTimeMsec) {
        const QString start = locale->getDateTimeFromMsec(record.deviceUtcTimeMsec);
        QString end = locale->getDateTimeFromMsec(record.endUtcTimeMsec);
        // The formatted dates are compared, so "the same day" means the day as the user sees it.
        const QString endDate = locale->getDateFromMsec(record.endUtcTimeMsec);
        if (locale->getDateFromMsec(record.deviceUtcTimeMsec) == endDate) {
            // The date shows once: the end keeps its time only.
            end.remove(endDate, Qt::CaseSensitive);
            // No blank follows the tilde because the one between date and time is still in front
            // of the end's time. With D as the date written first, "D 10:00:00" and "D 10:00:05"
            // become "D 10:00:00 ~ 10:00:05".
            return start + QStringLiteral(" ~") + end;
        }
        return start + QStringLiteral(" ~ ") + end;
    }
    return locale->getDateTimeFromMsec(record.serviceUtcTimeMsec);
}

void EventLogThread::build(const DeletedDevices& deletedDevices, const Records& records)
{
    LogRows data(new QVector<QVector<QVariant>>());
    QVector<QStringList> cameraList;
    QSet<QString> eventList;
    RowOrder dateTimeDescIndex(new QVector<int>());
    RowOrder cameraDescIndex(new QVector<int>());
    RowOrder eventDescIndex(new QVector<int>());

    // For an empty result the signal still goes out, with empty but non-null lists, so a receiver
    // can read them without a special case.
    if (!records->empty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "EventLogThread::run() start for loop");
        // Looked up once per channel and type of the pass: a result holds
        // many rows of few channels and types.
        struct ChannelText
        {
            QString name;
            // True when the cache did not find the channel; it goes into the row as the last
            // value.
            bool deleted = false;
        };
        QHash<QString, ChannelText> channels;
        QHash<QString, QString> eventNames;
        const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
        data->reserve(static_cast<int>(records->size()));
        for (const Corvane::Core::EventLog& record : *records) {
            const QString deviceID = QString::fromStdString(record.deviceID);
            const QString channelID = QString::fromStdString(record.channelID);
            const QString key = deviceID + QLatin1Char('_') + channelID;
            auto channel = channels.find(key);
            if (channel == channels.end()) {
                // Looked up for every new channel, as the filter list carries the deleted names
                // even if the cache turns out to know the channel.
                const QString deletedChannel = DeletedChannelText(deletedDevices, record.deviceID, record.channelID);
                cameraList.append({deviceID, channelID, DeletedDeviceText(deletedDevices, record.deviceID),
                                   deletedChannel});
                Corvane::Core::DeviceChannel found;
                ChannelText text;
                // Without a cache the rows are still built, but each channel takes its text from
                // the deleted devices and is marked as deleted.
                if (cache && cache->FindChannel(record.deviceID, record.channelID, found))
                    text.name = QString::fromStdString(found.name);
                else
                    text = {deletedChannel, true};
                channel = channels.insert(key, text);
            }
            const QString type = QString::fromStdString(record.type);
            // The filter list gets the raw type, while the row below shows the translated name.
            eventList.insert(type);
            auto eventName = eventNames.find(type);
            if (eventName == eventNames.end())
                eventName = eventNames.insert(type, getEventName(type));

            // The positions are fixed: the orders below sort by value 2, the channel, and value 3,
            // the event name. Moving a value means changing those numbers too.
            data->append({QString::fromStdString(record.bookmarkID), dateTimeText(record), channel->name, *eventName,
                          getDescription(record), channel->deleted});
        }
        // Taken from the sequence of the records alone; no times are compared, so the result has
        // to arrive in date order.
        dateTimeDescIndex = RecordOrder(data->size());
        cameraDescIndex = DescendingOrderBy(*data, 2);
        eventDescIndex = DescendingOrderBy(*data, 3);
    }
    CLOG_DEBUG(Corvane::LogTag::None, "Emit processCompleted");
    emit processCompleted(records, data, dateTimeDescIndex, cameraDescIndex, eventDescIndex, cameraList, eventList);
}
