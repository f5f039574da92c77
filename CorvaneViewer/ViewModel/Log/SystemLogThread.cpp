/*
 * Builds the system log table on a worker thread. startProcess passes records and removed devices
 * to the base class loop, which calls build for each result it takes. build makes one display row
 * per record, with time, device, event and description, then sorts the device and event columns
 * and emits everything in one signal. getDescription picks the description from the record type
 * and its parameters.
 */
#include "SystemLogThread.h"

#include "LogTableText.h"

#include <EmailManager.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Smtp/SmtpClient.h>

#include <QHash>
#include <QtGlobal>
#include <QPointer>
#include <QSet>
#include <QtGlobal>

#include <utility>

using namespace Corvane::Viewer;

namespace {

using Parameters = std::map<std::string, std::string>;

// Leaves `value` untouched when the key is missing, so callers must test the result or start from
// an empty string.
bool Find(const Parameters& parameters, const char* key, QString& value)
{
    const auto found = parameters.find(key);
    if (found == parameters.end())
        return false;
    value = QString::fromStdString(found->second);
    return true;
}

bool OneOf(const std::string& type, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (type == name)
            return true;
    return false;
}

} // namespace

SystemLogThread::SystemLogThread(QCoreServiceManager* bridge, QObject* parent)
    : LogWorkerThread(parent)
    , m_bridge(bridge)
{
    // Done before the thread can start, so the types are known by the first queued emit.
    RegisterLogTableMetaTypes();
}

SystemLogThread::~SystemLogThread()
{
    // Has to happen here: once this destructor is over, build is pure virtual again and the loop
    // must not call it. A pass in progress is waited for in full.
    stopAndWait();
}

void SystemLogThread::startProcess(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                                   std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs)
{
    // The result is not needed: whether the thread was started or only woken, the records get
    // built.
    handOver(std::move(deletedDevices), std::move(eventLogs));
}

// Returns an empty text for a type without a description, and for a numbered type whose parameter
// is missing. The event name in the column beside it is shown either way.
QString SystemLogThread::getDescription(const std::string& type, const Parameters& source, const Parameters& data)
{
    QString value;
    // The texts are the catalogue's keys, marked so that the catalogue
    // update collects them.
    auto numbered = [&](const char* key, const char* text) {
        // With SystemID 2, "Fan %1" becomes "Fan 2". The number is put in after translation, so
        // the catalogue needs one entry for all fans.
        return Find(source, key, value) ? Linguist(text).arg(value) : QString();
    };
    if (type == "SystemEvent.FanError")
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "Fan %1"));
    if (OneOf(type, {"SystemEvent.HDDFull", "SystemEvent.HDDNone", "SystemEvent.HDDFail", "SystemEvent.HDDError"}))
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "HDD %1"));
    // A record that names a channel is described by it, and the card number is used only when
    // there is none.
    if (OneOf(type, {"SystemEvent.SDFull", "SystemEvent.SDFail"})) {
        // "ChannelID" sorts before "SystemID": the first found wins.
        if (Find(source, "ChannelID", value))
            return Linguist("Channel %1").arg(value);
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card %1"));
    }
    if (OneOf(type, {"SystemEvent.NASFull", "SystemEvent.NASFail", "SystemEvent.NASDisconnect"}))
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "NAS %1"));
    if (OneOf(type, {"SystemEvent.RAIDDegrade", "SystemEvent.RAIDRebuildStart", "SystemEvent.RAIDFail"}))
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "RAID Array %1"));
    if (type == "AlarmInput")
        return numbered("SystemID", QT_TRANSLATE_NOOP("CorvaneLinguist", "Alarm input %1"));
    // The load is read from the data parameters, whereas the numbered texts above read the source
    // parameters.
    if (type == "SystemEvent.IFrameMode")
        return Find(data, "CPU", value) ? QStringLiteral("CPU : ") + value + QLatin1Char('%') : QString();
    if (type == "SystemEvent.CoreService.DeviceDisconnectedByService")
        return Linguist("SystemEvent.CoreService.DeviceDisconnectedByService.Message");
    if (type == "SystemEvent.CoreService.DeviceDisconnectedWithError")
        return Linguist("SystemEvent.CoreService.DeviceDisconnectedWithError");
    if (type == "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized")
        return Linguist("SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized.Message");
    if (type == "SystemEvent.CoreService.DeviceDisconnectedWithRestriction")
        return Linguist("SystemEvent.CoreService.DeviceDisconnectedWithRestriction.Message");
    if (type == "SystemEvent.CoreService.DeviceAccountDeleted")
        return Linguist("The device account was deleted.");
    if (type == Corvane::Core::EmailManager::kFailureLogType) {
        // Missing parameters leave these empty, and the sentence is still built with gaps in their
        // place.
        QString cause, server, recipient;
        Find(data, "Cause", cause);
        Find(data, "Server", server);
        Find(data, "Recipient", recipient);
        const char* why = Corvane::SmtpClient::failureText(Corvane::SmtpClient::failureFromName(cause.toStdString()));
        // The three-argument arg() fills all places in one pass, so a "%1" inside a recipient or
        // server name is not taken for a place to fill.
        return Linguist("The e-mail to %1 through %2 was not sent. %3").arg(recipient, server, Linguist(why));
    }
    return QString();
}

void SystemLogThread::build(const DeletedDevices& deletedDevices, const Records& records)
{
    LogRows data(new QVector<QVector<QVariant>>());
    RowOrder dateTimeDescIndex(new QVector<int>());
    RowOrder cameraDescIndex(new QVector<int>());
    RowOrder eventDescIndex(new QVector<int>());
    QVector<QStringList> cameraList;
    QSet<QString> eventList;

    const QString service = Linguist("Service");
    // Without a bridge the cache is null, and every device of the pass is then treated as unknown.
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    const Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
    // Looked up once per device of the pass; null when the cache has no such
    // device (a known device's name is shown even when it is empty).
    QHash<QString, QString> deviceNames;
    QSet<QString> knownDevices;
    // Event types repeat across records, so each is translated once per pass.
    QHash<QString, QString> typeNames;
    data->reserve(static_cast<int>(records->size()));
    for (const Corvane::Core::EventLog& record : *records) {
        const QString deviceID = QString::fromStdString(record.deviceID);
        const QString channelID = QString::fromStdString(record.channelID);
        const QString deletedDevice = DeletedDeviceText(deletedDevices, record.deviceID);
        auto name = deviceNames.find(deviceID);
        // Runs for the first record of a device only, so cameraList gets one entry per device,
        // carrying the channel of that first record.
        if (name == deviceNames.end()) {
            cameraList.append({deviceID, channelID, deletedDevice,
                               DeletedChannelText(deletedDevices, record.deviceID, record.channelID)});
            Corvane::Core::Device device;
            const bool known = cache && cache->FindDevice(record.deviceID, device);
            if (known)
                knownDevices.insert(deviceID);
            // Unknown devices are stored too, with an empty name, so that the cache is not asked
            // again for each of their records. knownDevices tells them apart from a known device
            // whose name is empty.
            name = deviceNames.insert(deviceID, known ? QString::fromStdString(device.name) : QString());
        }
        const QString type = QString::fromStdString(record.type);
        eventList.insert(type);
        auto typeName = typeNames.find(type);
        if (typeName == typeNames.end()) {
            // An event type with an empty translation is shown by its raw name, so the column is
            // not left blank.
            const QString translated = Linguist(type);
            typeName = typeNames.insert(type, translated.isEmpty() ? type : translated);
        }
        // A cached device comes first, then the service's own records; what remains is labelled as
        // deleted.
        const QString deviceText = knownDevices.contains(deviceID) ? *name : record.isService ? service : deletedDevice;
        // The cell order is fixed: the sorts below address the device as column 1 and the event as
        // column 2.
        data->append({locale->getDateTimeFromMsec(record.serviceUtcTimeMsec), deviceText, *typeName,
                      getDescription(record.type, record.sourceParameters, record.dataParameters)});
    }
    if (!data->isEmpty()) {
        // The records' own order serves as the descending time order, which holds only when they
        // arrive newest first; nothing here sorts by time.
        dateTimeDescIndex = RecordOrder(data->size());
        cameraDescIndex = DescendingOrderBy(*data, 1);
        eventDescIndex = DescendingOrderBy(*data, 2);
    }
    CLOG_DEBUG(Corvane::LogTag::None, "SystemLogThread::run() Emit processCompleted");
    // Emitted for an empty result too, with empty but non-null rows and orders. The receiver
    // shares these vectors through the pointers, so they must not be changed after this point.
    emit processCompleted(records, data, dateTimeDescIndex, cameraDescIndex, eventDescIndex, cameraList, eventList);
}
