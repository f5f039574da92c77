/*
 * Runs a channel table against a test SQLite connection and checks rows both through the table's
 * own reads and through raw SQL. Saved channels are keyed by device and channel ID, so a repeated
 * save replaces a row. Reads add to the map the caller passes and leave entries already there
 * alone. The steps build on each other: later expectations rely on the three rows saved first.
 */
#include "SqliteTestConnection.h"

#include <database/ChannelTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

namespace {

DeviceChannel MakeChannel(const std::string& device, const std::string& id)
{
    DeviceChannel channel;
    channel.deviceID = device;
    channel.channelID = id;
    channel.use = true;
    // The single quotes would end an SQL string literal early if the name were pasted unescaped
    // into a statement, so each save of this channel covers that case.
    channel.name = "Door 'east'";
    channel.highProfileID = "2";
    channel.lowProfileID = "3";
    channel.fisheyeEnable = true;
    channel.ptzEnable = true;
    channel.fisheyeMount = 2;
    channel.fisheyeLensType = "IMV1-B";
    channel.fisheyeRollAngle = 12.5f;
    channel.supportLive = true; // not stored
    return channel;
}

} // namespace

TEST(ChannelTableTest, ChannelsRoundTripPerDevice)
{
    CorvaneTest::SqliteTestConnection connection;
    ChannelTable table(connection.database());
    table.CreateTable();

    table.Save(MakeChannel("A", "1"));
    table.Save(MakeChannel("A", "10"));
    table.Save(MakeChannel("B", "1"));
    // Same device and channel ID as the first save, so four saves leave three rows.
    DeviceChannel changed = MakeChannel("A", "1");
    changed.name = "renamed";
    changed.use = false;
    table.Save(changed);
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_CHANNEL;"), "3");

    std::map<std::string, DeviceChannel> channels;
    // Placed before the read: Get must skip stored channel 10 and add channel 1, which gives size
    // 2.
    channels["10"].name = "held";
    table.Get("A", channels);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels["10"].name, "held");
    const DeviceChannel& read = channels["1"];
    EXPECT_EQ(read.deviceID, "A");
    EXPECT_EQ(read.name, "renamed");
    EXPECT_FALSE(read.use);
    EXPECT_EQ(read.highProfileID, "2");
    EXPECT_EQ(read.lowProfileID, "3");
    EXPECT_TRUE(read.fisheyeEnable);
    EXPECT_TRUE(read.ptzEnable);
    EXPECT_EQ(read.fisheyeMount, 2);
    EXPECT_EQ(read.fisheyeLensType, "IMV1-B");
    EXPECT_FLOAT_EQ(read.fisheyeRollAngle, 12.5f);
    EXPECT_FALSE(read.supportLive);
    EXPECT_EQ(read.channelFirmwareVersion, "-");

    // All devices in one read give what the reads per device give.
    std::map<std::string, std::map<std::string, DeviceChannel>> byDevice;
    byDevice["B"]["1"].name = "held";
    table.GetAll(byDevice);
    ASSERT_EQ(byDevice.size(), 2u);
    std::map<std::string, DeviceChannel> a;
    table.Get("A", a);
    ASSERT_EQ(byDevice["A"].size(), a.size());
    for (const auto& [id, channel] : a) {
        EXPECT_EQ(byDevice["A"][id].name, channel.name) << id;
        EXPECT_EQ(byDevice["A"][id].use, channel.use) << id;
        EXPECT_FLOAT_EQ(byDevice["A"][id].fisheyeRollAngle, channel.fisheyeRollAngle) << id;
    }
    EXPECT_EQ(byDevice["B"]["1"].name, "held");

    std::map<std::string, DeviceChannel> none;
    // Pasted into the SQL text, this ID would make the condition true for every row; the empty
    // result shows it is compared as one plain value.
    table.Get("A' OR '1'='1", none);
    EXPECT_TRUE(none.empty());

    table.Remove("A");
    EXPECT_EQ(connection.Sql("SELECT DEVICE_ID || '/' || CHANNEL_ID FROM T_CHANNEL;"), "B/1");
}
