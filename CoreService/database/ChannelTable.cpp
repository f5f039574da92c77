#include "ChannelTable.h"

#include "ManagementTableSupport.h"

#include <Log.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kChannelTableName = QStringLiteral("T_CHANNEL");
const QString kChannelTableCreate = QStringLiteral(
    "CREATE TABLE [T_CHANNEL]( [DEVICE_ID] VARCHAR(40) NOT NULL"
    ",[CHANNEL_ID] VARCHAR(40) NOT NULL"
    ",[USE] BOOLEAN NULL DEFAULT 0"
    ",[NAME] TEXT"
    ",[HIGH_PROFILE_ID] TEXT"
    ",[LOW_PROFILE_ID] TEXT"
    ",[FISHEYE_DEWARP_ENABLE] BOOLEAN NULL DEFAULT 0"
    ",[PTZ_ENABLE] BOOLEAN NULL DEFAULT 0"
    ",[DB_FISHEYE_MOUNT] INTEGER"
    ",[FISHEYE_LENS_TYPE] VARCHAR(40)"
    ",[FISHEYE_ROLL_ANGLE] REAL DEFAULT 0.0"
    ",PRIMARY KEY(DEVICE_ID,CHANNEL_ID))");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

ChannelTable::ChannelTable(QSqlDatabase* database)
    : m_database(database)
{
}

void ChannelTable::CreateTable()
{
    CreateTableIfMissing(m_database, kChannelTableName, kChannelTableCreate);
}

namespace {
DeviceChannel ReadChannel(const QSqlQuery& query)
{
    DeviceChannel channel;
    channel.deviceID = Text(query.value(0));
    channel.channelID = Text(query.value(1));
    channel.use = query.value(2).toBool();
    channel.name = Text(query.value(3));
    channel.highProfileID = Text(query.value(4));
    channel.lowProfileID = Text(query.value(5));
    channel.fisheyeEnable = query.value(6).toBool();
    channel.ptzEnable = query.value(7).toBool();
    channel.fisheyeMount = query.value(8).toInt();
    channel.fisheyeLensType = Text(query.value(9));
    channel.fisheyeRollAngle = query.value(10).toFloat();
    return channel;
}
} // namespace

void ChannelTable::Get(const std::string& deviceID, std::map<std::string, DeviceChannel>& channels)
{
    QSqlQuery query(*m_database);
    query.setForwardOnly(true);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_CHANNEL] WHERE DEVICE_ID=?"));
    query.addBindValue(Text(deviceID));
    ExecOrThrow(query);
    while (query.next()) {
        DeviceChannel channel = ReadChannel(query);
        const std::string channelID = channel.channelID;
        channels.emplace(channelID, std::move(channel));
    }
}

void ChannelTable::GetAll(std::map<std::string, std::map<std::string, DeviceChannel>>& byDevice)
{
    QSqlQuery query(*m_database);
    query.setForwardOnly(true);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_CHANNEL]"));
    ExecOrThrow(query);
    while (query.next()) {
        DeviceChannel channel = ReadChannel(query);
        const std::string channelID = channel.channelID;
        byDevice[channel.deviceID].emplace(channelID, std::move(channel));
    }
}

void ChannelTable::Remove(const std::string& deviceID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_CHANNEL] WHERE DEVICE_ID=?"));
    query.addBindValue(Text(deviceID));
    ExecOrThrow(query);
}

void ChannelTable::Save(const DeviceChannel& channel)
{
    CLOG_INFO(LogTag::Service, "[T_CHANNEL] ChannelTable::Save deviceid[{}] -- name[{}] channel id[{}] use[{}]",
              channel.deviceID, channel.name, channel.channelID, channel.use);
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_CHANNEL] (DEVICE_ID,CHANNEL_ID,USE,NAME,HIGH_PROFILE_ID,LOW_PROFILE_ID,"
        "FISHEYE_DEWARP_ENABLE,PTZ_ENABLE,DB_FISHEYE_MOUNT,FISHEYE_LENS_TYPE,FISHEYE_ROLL_ANGLE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(channel.deviceID));
    query.addBindValue(Text(channel.channelID));
    query.addBindValue(channel.use);
    query.addBindValue(Text(channel.name));
    query.addBindValue(Text(channel.highProfileID));
    query.addBindValue(Text(channel.lowProfileID));
    query.addBindValue(channel.fisheyeEnable);
    query.addBindValue(channel.ptzEnable);
    query.addBindValue(channel.fisheyeMount);
    query.addBindValue(Text(channel.fisheyeLensType));
    query.addBindValue(channel.fisheyeRollAngle);
    ExecOrThrow(query);
}

} // namespace Corvane::Core
