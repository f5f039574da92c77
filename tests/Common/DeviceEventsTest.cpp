#include "Events/DeviceEvents.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::Device;

namespace {

template <typename Event>
std::shared_ptr<DeviceEventBase> Make()
{
    return std::make_shared<Event>();
}

} // namespace

TEST(DeviceEvents, CatalogueNamesAndIds)
{
    struct Row {
        std::shared_ptr<DeviceEventBase> event;
        const char* name;
        int id;
    };
    const Row rows[] = {
        {Make<DeviceStatusEvent>(), "DeviceStatusEvent", 1},
        {Make<ChannelStatusEvent>(), "ChannelStatusEvent", 2},
        {Make<AlarmOutputStatusEvent>(), "AlarmOutStatusEvent", 3},
        {Make<DeviceAlarmEvent>(), "DeviceAlarmEvent", 4},
        {Make<DeviceProfileInfoEvent>(), "DeviceProfileInfoEvent", 6},
        {Make<MediaDisconnectedEvent>(), "MediaDisconnectedEvent", 7},
        {Make<DeviceLatestStatusEvent>(), "DeviceLatestStatusEvent", 8},
        {Make<Z4DeviceConnectionTypeChangeEvent>(), "Z4DeviceConnectionTypeChangeEvent", 9},
        {Make<DeviceAddBookmarksEvent>(), "DeviceAddBookmarkEvent", 11},
        {Make<DeviceUpdateBookmarksEvent>(), "DeviceUpdateBookmarkEvent", 12},
        {Make<DeviceRemoveBookmarksEvent>(), "DeviceRemoveBookmarksEvent", 13},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.event->EventTypeName(), row.name);
        EXPECT_EQ(row.event->EventTypeId(), row.id);
        EXPECT_TRUE(row.event->IsDeviceEvent()) << row.name;
        EXPECT_EQ(row.event->serviceUtcTimeMsec, 0);
        EXPECT_EQ(row.event->deviceUtcTimeMsec, 0);
    }
}

TEST(DeviceEvents, AlarmOutputTextForm)
{
    AlarmOutputStatusEvent event;
    event.deviceID = "dev-1";
    event.deviceUtcTimeMsec = 1700000000123;
    event.deviceOutputID = "2";
    event.status = true;
    EXPECT_EQ(event.ToString(), "serviceID=,serviceUtcTimeMsec=0,deviceID=dev-1,deviceUtcTimeMsec=1700000000123,"
                                "eventType=AlarmOutStatusEvent,deviceOutputID=2,status=1,");
}

TEST(DeviceEvents, AlarmTextFormListsParametersInKeyOrder)
{
    DeviceAlarmEvent event;
    event.deviceID = "d";
    event.type = "MotionDetection";
    event.channelID = "3";
    event.data = true;
    event.sourceParameters = {{"b", "2"}, {"a", "1"}};
    event.dataParameters = {{"State", "true"}};
    EXPECT_EQ(event.ToString(), "eventType=DeviceAlarmEvent,serviceID=,serviceUtcTimeMsec=0,deviceID=d,"
                                "deviceUtcTimeMsec=0,type=MotionDetection,channelID=3,data=1,"
                                "Source Parameter: a=1,Source Parameter: b=2,Data Parameter: State=true,");
}

TEST(DeviceEvents, DisconnectStatusCarriesNoOptionalParts)
{
    DeviceStatusEvent event;
    EXPECT_FALSE(event.device.has_value());
    EXPECT_FALSE(event.profileInfo.has_value());
}
