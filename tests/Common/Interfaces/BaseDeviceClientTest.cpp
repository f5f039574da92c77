#include "Interfaces/BaseDeviceClient.h"
#include "Interfaces/DeviceOperationList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

// A client that implements the operations and nothing else, so every
// lifecycle operation runs the base behaviour.
class BareClient : public BaseDeviceClient
{
public:
    using BaseDeviceClient::BaseDeviceClient;

    int calls = 0;

#define CORVANE_BARE_OPERATION(Operation, Request, Answer) \
    void Operation(const std::shared_ptr<Request>&, const ResponseHandler&) override { ++calls; }
    CORVANE_DEVICE_OPERATIONS(CORVANE_BARE_OPERATION)
#undef CORVANE_BARE_OPERATION
};

} // namespace

TEST(BaseDeviceClient, BaseBehaviourOfAClientThatOverridesNothing)
{
    auto client = std::make_shared<BareClient>("9b0c2f4e-uuid");
    BaseDeviceClient& base = *client;

    EXPECT_TRUE(base.IsReleased());
    base.Release();
    EXPECT_TRUE(base.IsReleased());
    int events = 0;
    base.SetDeviceEventHandler([&](const std::shared_ptr<DeviceEventBase>&) { ++events; });
    base.SetDeviceLatestStatusEventHandler([&](const std::shared_ptr<DeviceEventBase>&) { ++events; });
    EXPECT_EQ(events, 0);
    EXPECT_EQ(base.GetDeviceUUID(), "9b0c2f4e-uuid");
    EXPECT_EQ(base.GetIntValue(), 0);
    EXPECT_FALSE(base.GetBoolValue());

    EXPECT_EQ(BareClient("", 7).GetIntValue(), 7);
    EXPECT_EQ(BareClient("").GetDeviceUUID(), "");
}

TEST(BaseDeviceClient, PartnerDdnsRetryAcceptsBareAndDeviceRequests)
{
    BareClient client("uuid");
    IDeviceClient& device = client;
    device.DeviceTryConnectingZ4DDNS(std::make_shared<RequestBase>(), {});
    auto withId = std::make_shared<DeviceRequestBase>();
    withId->deviceID = "uuid";
    device.DeviceTryConnectingZ4DDNS(withId, {});
    EXPECT_EQ(client.calls, 2);
}

// Every answer type is a ResponseBase, so a receiver can downcast it.
#define CORVANE_CHECK_ANSWER(Operation, Request, Answer) \
    static_assert(std::is_base_of_v<ResponseBase, Answer>, #Answer);
CORVANE_DEVICE_OPERATIONS(CORVANE_CHECK_ANSWER)
#undef CORVANE_CHECK_ANSWER

// Defaults that devices see when a caller leaves a field alone.
TEST(DeviceRequestRecords, DefaultsThatMeanNone)
{
    EXPECT_EQ(DeviceMediaOpenRequest().mediaRequestInfo.overlappedId, -1);
    EXPECT_FLOAT_EQ(DeviceMediaOpenRequest().mediaRequestInfo.speed, 1.0f);
    EXPECT_EQ(DeviceGetTimelineRequest().overlappedId, -1);
    EXPECT_EQ(DeviceSmartSearchRequest().overlappedId, -1);
    EXPECT_EQ(DeviceBookmark().overlappedID, -1);
    EXPECT_TRUE(DeviceConfigRestoreRequest().excludeNetworkSettings);
    EXPECT_FALSE(DeviceConnectRequest().isAddDevice);
    EXPECT_TRUE(DeviceConnectRequest().isReconnect);
    EXPECT_EQ(DeviceSnapshotResponse().contentType, "image/jpeg");
    EXPECT_TRUE(DeviceStorageInfoResponse().isNormal);
    EXPECT_EQ(EventSearchResult().overlappedId, -1);
    DeviceCalendarSearchResponse calendar;
    for (bool day : calendar.dayRecordExist)
        EXPECT_FALSE(day);
}
