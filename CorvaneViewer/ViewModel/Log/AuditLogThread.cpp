/*
 * Builds the rows of the audit table in the worker, along with the sort orders and filter values,
 * and sends them out in one signal. The base class passes the records given to startProcess() on
 * to build(), which walks them once and resolves each target's name through the object cache, or
 * through the reply's deleted devices when the cache lacks it. Skipped records make row and record
 * numbers differ, so an index from row to record grows in step with the rows.
 */
#include "AuditLogThread.h"

#include "AuditLogDetail.h"
#include "LogTableText.h"

#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>

#include <QPointer>

#include <string>
#include <utility>

using namespace Corvane::Viewer;

AuditLogThread::AuditLogThread(QCoreServiceManager* bridge, QObject* parent)
    : LogWorkerThread(parent)
    , m_bridge(bridge)
{
    // A queued connection can carry the signal's arguments to another thread only if their types
    // are registered with Qt.
    RegisterLogTableMetaTypes();
}

AuditLogThread::~AuditLogThread()
{
    // Has to happen in this destructor, not only in the base's: build() belongs to this class and
    // uses its members, which are gone once the base destructor runs.
    stopAndWait();
}

void AuditLogThread::startProcess(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                                  std::shared_ptr<std::vector<Corvane::Core::AuditLog>> auditLogs)
{
    handOver(std::move(deletedDevices), std::move(auditLogs));
}

void AuditLogThread::build(const DeletedDevices& deletedDevices, const Records& records)
{
    LogRows data(new QVector<QVector<QVariant>>());
    RowOrder recordIndex(new QVector<int>());
    QSet<QString> userList;
    QVector<QStringList> cameraList;
    QSet<QString> logTypeList;
    QSet<QString> targetKeys;

    const QString service = Linguist("Service");
    // Without the cache, service records still get their rows, while device and channel records
    // are left out.
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    const Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
    for (std::size_t at = 0; at < records->size(); ++at) {
        const Corvane::Core::AuditLog& record = records->at(at);
        AuditTarget target;
        if (!AuditTargetOf(record.actionType, target))
            continue;
        const QString dateTime = locale->getDateTimeFromMsec(record.createTime);
        const QString user =
            record.userName == "Service" ? service : QString::fromStdString(record.userName);
        // Collects the text as shown, because the user filter compares with the row's user column.
        userList.insert(user);

        QString targetText;
        if (target == AuditTarget::Service) {
            targetText = service;
            if (!targetKeys.contains(QStringLiteral("Service"))) {
                targetKeys.insert(QStringLiteral("Service"));
                // The four fields are device ID, channel ID, deleted device name and deleted
                // channel name; the service puts its translated name in the third.
                cameraList.append({QStringLiteral("Service"), QString(), service, QString()});
            }
        } else if (!cache) {
            continue;
        } else if (target == AuditTarget::Device) {
            Corvane::Core::Device device;
            // Stays empty for a device the cache still holds, so the filter tree gets a name here
            // only for one that had to be looked up among the deleted.
            QString deletedName;
            if (cache->FindDevice(record.itemID, device)) {
                targetText = QString::fromStdString(device.name);
            } else {
                deletedName = DeletedDeviceText(deletedDevices, record.itemID);
                targetText = deletedName;
            }
            const QString key = QString::fromStdString(record.itemID);
            if (!targetKeys.contains(key)) {
                targetKeys.insert(key);
                cameraList.append({key, QString(), deletedName, QString()});
            }
        } else {
            Corvane::Core::DeviceChannel channel;
            QString deletedDevice;
            QString deletedChannel;
            if (cache->FindChannel(record.parentID, record.itemID, channel)) {
                targetText = QString::fromStdString(channel.name);
            } else {
                deletedChannel = DeletedChannelText(deletedDevices, record.parentID, record.itemID);
                deletedDevice = DeletedDeviceText(deletedDevices, record.parentID);
                targetText = deletedChannel;
            }
            const QString deviceID = QString::fromStdString(record.parentID);
            const QString channelID = QString::fromStdString(record.itemID);
            // The device ID is part of the key, so equal channel IDs of two devices stay apart,
            // and "d1_3" cannot meet the bare device key "d1".
            const QString key = deviceID + QLatin1Char('_') + channelID;
            if (!targetKeys.contains(key)) {
                targetKeys.insert(key);
                cameraList.append({deviceID, channelID, deletedDevice, deletedChannel});
            }
        }
        const QString type = QString::fromStdString(record.actionType);
        // The untranslated type is collected, as the type filter compares with the record and not
        // with the row's translated text.
        logTypeList.insert(type);
        data->append({dateTime, user, targetText, Linguist(type), AuditDescription(record.actionType, record.action)});
        // Appended together with the row. If record 1 of three is skipped, the index holds 0 and
        // 2, and row 1 belongs to record 2.
        recordIndex->append(static_cast<int>(at));
    }

    // Only the row count goes in: no times are compared, so the date order rests on the sequence
    // of the records in the reply.
    const RowOrder dateTimeDescIndex = RecordOrder(data->size());
    const RowOrder userDescIndex = DescendingOrderBy(*data, 1);
    const RowOrder cameraDescIndex = DescendingOrderBy(*data, 2);
    const RowOrder eventDescIndex = DescendingOrderBy(*data, 3);
    CLOG_DEBUG(Corvane::LogTag::None, "Emit processCompleted");
    // The record vector travels along so that the receiver can tell by its pointer which reply
    // this result belongs to.
    emit processCompleted(records, data, dateTimeDescIndex, userDescIndex, cameraDescIndex, eventDescIndex, userList,
                          cameraList, logTypeList, recordIndex);
}
