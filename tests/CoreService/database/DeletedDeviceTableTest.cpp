/*
 * Checks how removed devices and their channels are stored, read back and pruned, with two tables
 * on one SQLite connection. Reading takes two steps: GetAll fills a map of devices whose channel
 * maps are still empty, then Get adds the channels of one device id. Both calls add to the map
 * they are given and leave entries already there as they were.
 */
#include "SqliteTestConnection.h"

#include <database/DeletedChannelTable.h>
#include <database/DeletedDeviceTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

namespace {

// The id also ends the model and the MAC: "1" gives XNV-1 and 00:16:6C:00:00:01. deviceName is
// filled only so that reading it back empty proves it is not kept.
DeletedDevice Removed(const std::string& id, std::int64_t time, const std::string& name)
{
    DeletedDevice device;
    device.deviceID = id;
    device.createTime = time;
    device.deviceName = "not stored";
    device.model = "XNV-" + id;
    device.name = name;
    device.mac = "00:16:6C:00:00:0" + id;
    return device;
}

class DeletedDeviceTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        devices.CreateTable();
        channels.CreateTable();
    }

    // Removal of a device as the log manager writes it.
    void SaveRemoval(const DeletedDevice& device)
    {
        devices.Save(device);
        for (const auto& [id, channel] : device.channels)
            channels.Save(device.createTime, channel);
    }

    CorvaneTest::SqliteTestConnection connection;
    DeletedDeviceTable devices{connection.database()};
    DeletedChannelTable channels{connection.database()};
};

} // namespace

TEST_F(DeletedDeviceTableTest, RemovedDevicesAndChannelsReadBack)
{
    DeletedDevice first = Removed("1", 1000, "Gate");
    first.channels["1"] = {"1", "1", "Gate left"};
    // The apostrophes would end an SQL literal early if the name were pasted in unescaped.
    first.channels["2"] = {"1", "2", "Gate 'right'"};
    SaveRemoval(first);
    SaveRemoval(Removed("2", 2000, "Hall"));

    // Device 2 is in the map already, with another time and name, so GetAll may add only device 1.
    auto map = std::make_shared<std::map<std::string, DeletedDevice>>();
    (*map)["2"] = Removed("2", 42, "kept from before");
    devices.GetAll(map);
    ASSERT_EQ(map->size(), 2u);
    EXPECT_EQ((*map)["2"].name, "kept from before");
    const DeletedDevice& read = (*map)["1"];
    EXPECT_EQ(read.createTime, 1000);
    EXPECT_EQ(read.model, "XNV-1");
    EXPECT_EQ(read.name, "Gate");
    EXPECT_EQ(read.mac, "00:16:6C:00:00:01");
    EXPECT_TRUE(read.deviceName.empty());
    EXPECT_TRUE(read.channels.empty());

    for (auto& [id, device] : *map)
        channels.Get(id, device.channels);
    ASSERT_EQ((*map)["1"].channels.size(), 2u);
    EXPECT_EQ((*map)["1"].channels["2"].name, "Gate 'right'");
    EXPECT_TRUE((*map)["2"].channels.empty());

    // Channel 1 is held and channel 2 is not: Get adds the second and keeps the name of the first.
    std::map<std::string, DeletedChannel> held{{"1", {"1", "1", "held"}}};
    channels.Get("1", held);
    EXPECT_EQ(held["1"].name, "held");
    EXPECT_EQ(held.size(), 2u);
}

TEST_F(DeletedDeviceTableTest, RemovingTwiceKeepsTheSecondAndRetentionIsInclusive)
{
    SaveRemoval(Removed("1", 1000, "Gate"));
    DeletedDevice again = Removed("1", 3000, "Gate again");
    again.model = "XNV-new";
    again.mac = "AA:BB";
    again.channels["1"] = {"1", "1", "cam"};
    SaveRemoval(again);
    // One row is left for the id, with the values of the second removal: id, time, model, MAC,
    // name.
    EXPECT_EQ(connection.Sql("SELECT * FROM T_DELETED_DEVICE;"), "1|3000|XNV-new|AA:BB|Gate again");
    SaveRemoval(Removed("2", 5000, "Hall"));

    // The channel rows carry their device's time: one limit prunes both.
    devices.RemoveBefore(3000);
    // Device 1 and its channel carry exactly 3000 and go; device 2, at 5000, stays and has no
    // channels, so the channel count is 0.
    channels.RemoveBefore(3000);
    EXPECT_EQ(connection.Sql("SELECT DEVICE_ID FROM T_DELETED_DEVICE;"), "2");
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_DELETED_CHANNEL;"), "0");
}
