#pragma once

// T_CHANNEL of the management database: the user's settings of each channel
// (name, use, stream profiles, PTZ and fisheye), keyed by device and channel.

#include <Records/DeviceChannel.h>

#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class ChannelTable
{
public:
    explicit ChannelTable(QSqlDatabase* database);

    void CreateTable();
    // Adds the device's stored channels not yet in the map.
    void Get(const std::string& deviceID, std::map<std::string, DeviceChannel>& channels);
    // Every stored channel in one statement, by device and channel id (for
    // loads of all devices, where one statement per device costs more than
    // the rows).
    void GetAll(std::map<std::string, std::map<std::string, DeviceChannel>>& byDevice);
    // Deletes every channel row of the device.
    void Remove(const std::string& deviceID);
    // Adds or replaces one channel row.
    void Save(const DeviceChannel& channel);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
