/*
 * Turns the usage counters of a run into a stored record and into the JSON summary for upload.
 * updateStatistics folds the session counters and the elapsed time into the cached record through
 * FoldRun, puts the result back into m_cache and then sends the same record to the core service.
 * getStatisticsJson reads the record and the device list from that cache, so it reports the
 * current run only if updateStatistics has gone first. Machine id and MAC addresses pass through
 * Pseudonym before they enter the result.
 */
#include "QCoreServiceManager.h"

#include "QCoreServiceDatabase.h"

#include <Crypto/AesCipher.h>
#include <Log.h>
#include <Records/Device.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Statistics/StatisticsSettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QSysInfo>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>

using Corvane::LogTag::QServiceManager;

namespace {

// Saturates instead of wrapping: 2147483647 + 1 stays 2147483647. The caller must do the sum in 64
// bits, as FoldRun does, or it overflows before it gets here.
std::int32_t Clamped(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// Pure function of its arguments: the clock and the counters are passed in. Fields it does not
// set, such as layoutOpenCount and channelOpenCount, keep their stored values.
Corvane::Core::Statistics QCoreServiceManager::FoldRun(const Corvane::Core::Statistics& stored,
                                                       const SessionStatistics& session, std::int64_t start,
                                                       std::int64_t now)
{
    Corvane::Core::Statistics record = stored;
    record.executionCount = Clamped(std::int64_t{stored.executionCount} + 1);
    // A clock set back during the run adds nothing rather than taking away.
    const std::int64_t minutes = std::max<std::int64_t>(0, now - start) / 60;
    // Whole minutes count and the rest is dropped: a run of 119 seconds adds 1.
    record.executionMinutes = Clamped(std::int64_t{stored.executionMinutes} + minutes);
    const std::int64_t total = std::int64_t{stored.mediaOpenCount} + session.sessionMediaOpenCount;
    // With no media opened so far there is nothing to divide by, and the stored average stays.
    if (total != 0) {
        // The old sum is rebuilt from average and count, then the session is added. A stored
        // average of 200 over 3 opens and a session of 2 opens totalling 900 give (600 + 900) / 5
        // = 300. The product of two 32-bit values fits in 64 bits.
        const std::int64_t sum =
            std::int64_t{stored.averageResponseTime} * stored.mediaOpenCount + session.sessionResponseTimeSum;
        record.averageResponseTime = Clamped(sum / total);
        record.mediaOpenCount = Clamped(total);
    }
    return record;
}

// The cipher's output is raw bytes; hex makes it plain ASCII that can serve as a JSON key or as
// part of a path.
QString QCoreServiceManager::Pseudonym(const QString& value, const QString& passphrase)
{
    Corvane::AesCipher cipher;
    cipher.SetKey(passphrase);
    return QString::fromLatin1(cipher.Encrypt(value).toHex());
}

// These strings become the "method" values of the summary, so changing one changes the uploaded
// data. A number outside 0 to 8 is reported as "IPv4".
QString QCoreServiceManager::ConnectedTypeName(std::int32_t connectedType)
{
    switch (connectedType) {
    case 0:
        return QStringLiteral("StaticIPv4");
    case 1:
        return QStringLiteral("CorvaneDDNS");
    case 2:
        return QStringLiteral("HttpUrl");
    case 3:
        return QStringLiteral("P2P");
    case 4:
        return QStringLiteral("P2P_RELAY");
    case 5:
        return QStringLiteral("StaticIPv6");
    case 6:
        return QStringLiteral("Z4_DDNS");
    case 7:
        return QStringLiteral("Z4_SIP");
    case 8:
        return QStringLiteral("Z4_SIP_RELAY");
    default:
        return QStringLiteral("IPv4");
    }
}

// Resets neither m_startTime nor the session counters, so a second call in the same run would add
// that run again to whatever record the cache returns.
void QCoreServiceManager::updateStatistics()
{
    if (!m_cache)
        return;
    const Corvane::Core::Statistics record = FoldRun(m_cache->GetStatisticsInfo(), m_cache->GetSessionStatistics(),
                                                     m_startTime, QDateTime::currentSecsSinceEpoch());
    // The cache is updated before the request goes out and is not rolled back if the core refuses
    // it; the reply is merely logged.
    m_cache->SetStatisticsInfo(record);
    CLOG_DEBUG(QServiceManager, "QCoreServiceManager::updateStatistics count:{}, minutes:{}, lc:{}, cc:{}, moc:{}, avg:{}",
               record.executionCount, record.executionMinutes, record.layoutOpenCount, record.channelOpenCount,
               record.mediaOpenCount, record.averageResponseTime);
    auto request = std::make_shared<Corvane::Core::UpdateStatisticsRequest>();
    request->statistics = record;
    RequestToCoreService(&Corvane::Core::ICoreService::UpdateStatistics, this, request,
                         [](const QCoreServiceReplyPtr& reply) {
                             if (reply && reply->response && reply->response->isSuccess())
                                 CLOG_DEBUG(QServiceManager, "QCoreServiceManager::updateStatistics success");
                             else
                                 CLOG_DEBUG(QServiceManager, "QCoreServiceManager::updateStatistics fail");
                         });
}

// storageId is an output: it receives the pseudonym of the machine id. Without a cache the result
// is empty and storageId is left untouched.
QByteArray QCoreServiceManager::getStatisticsJson(QString& storageId) const
{
    const QString passphrase = Corvane::StatisticsSettings::Current().passphrase;
    if (!m_cache)
        return {};
    const std::map<std::string, Corvane::Core::Device> devices = m_cache->GetDevices();
    const Corvane::Core::Statistics statistics = m_cache->GetStatisticsInfo();
    storageId = Pseudonym(QString::fromStdString(statistics.machineId), passphrase);

    QVariantMap deviceMap;
    for (const auto& [id, device] : devices) {
        (void)id;
        int used = 0;
        for (const auto& [channelId, channel] : device.channels) {
            (void)channelId;
            if (channel.use)
                ++used;
        }
        QVariantMap entry;
        entry.insert(QStringLiteral("method"), ConnectedTypeName(device.connectionInfo.connectedType));
        entry.insert(QStringLiteral("model"), QString::fromStdString(device.modelName));
        entry.insert(QStringLiteral("registration_time"), device.connectionInfo.registrationMsec);
        entry.insert(QStringLiteral("channels"), static_cast<int>(device.channels.size()));
        entry.insert(QStringLiteral("channels_used"), used);
        // Insert replaces an entry with the same key, so devices whose pseudonyms are equal end up
        // as one entry, the last one visited.
        deviceMap.insert(Pseudonym(QString::fromStdString(device.macAddress), passphrase), entry);
    }

    QVariantMap summary;
    summary.insert(QStringLiteral("country"), QLocale::countryToString(QLocale::system().country()));
    summary.insert(QStringLiteral("execution_count"), statistics.executionCount);
    summary.insert(QStringLiteral("execution_minutes"), statistics.executionMinutes);
    summary.insert(QStringLiteral("layout_open_count"), statistics.layoutOpenCount);
    summary.insert(QStringLiteral("layout_channel_count"), statistics.channelOpenCount);
    summary.insert(QStringLiteral("average_media_response_msec"), statistics.averageResponseTime);
    summary.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
    summary.insert(QStringLiteral("installed_date"), statistics.installedUtc);
    summary.insert(QStringLiteral("last_updated_date"), static_cast<qlonglong>(QDateTime::currentSecsSinceEpoch()));
    summary.insert(QStringLiteral("devices"), deviceMap);
    summary.insert(QStringLiteral("os"), QSysInfo::prettyProductName());
    return QJsonDocument::fromVariant(summary).toJson();
}
