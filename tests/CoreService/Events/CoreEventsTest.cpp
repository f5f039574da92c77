/*
 * Pins down how event classes identify themselves when held through a shared pointer to EventBase.
 * A table pairs a factory for each listed class with the id and name it has to report, and the
 * first test walks that table to check identity, uniqueness and range. The other two tests cover
 * the members inherited from EventBase, and a device event set beside a core event that goes to
 * the base pointer and back with its payload. The tests share no mutable state, so they can run in
 * any order.
 */
#include <Events/CoreEvents.h>
#include <Events/Z4DeviceConnectionTypeChangeEvent.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace Corvane;
using namespace Corvane::Core;

namespace {

struct EventCase
{
    std::function<std::shared_ptr<EventBase>()> make;
    int id;
    const char* name;
};

// Wraps construction in a std::function with one common signature, so unrelated event classes fit
// in one array or braced list. T must be default constructible and its shared pointer must convert
// to one of EventBase.
template <class T>
std::function<std::shared_ptr<EventBase>()> Make()
{
    return [] { return std::make_shared<T>(); };
}

// The name is not always the class name. Six rows end in "Type", such as EmailEvent reporting
// "EmailEventType", while ShowSystemUpdatePanelEvent reports its plain class name, so a new row
// needs the string the class really returns.
const EventCase Cases[] = {
    {Make<FullInfoEvent>(), 10001, "FullInfoEvent"},
    {Make<SaveUserGroupEvent>(), 10002, "SaveUserGroupEvent"},
    {Make<RemoveUserGroupsEvent>(), 10003, "RemoveUserGroupsEvent"},
    {Make<SaveUserEvent>(), 10004, "SaveUserEvent"},
    {Make<RemoveUsersEvent>(), 10005, "RemoveUsersEvent"},
    {Make<SaveLayoutEvent>(), 10006, "SaveLayoutEvent"},
    {Make<RemoveLayoutsEvent>(), 10007, "RemoveLayoutsEvent"},
    {Make<SaveSequenceLayoutEvent>(), 10008, "SaveSequenceLayoutEvent"},
    {Make<RemoveSequenceLayoutsEvent>(), 10009, "RemoveSequenceLayoutsEvent"},
    {Make<SaveWebpageEvent>(), 10010, "SaveWebpageEvent"},
    {Make<RemoveWebpagesEvent>(), 10011, "RemoveWebpagesEvent"},
    {Make<AddDeviceEvent>(), 10012, "AddDeviceEvent"},
    {Make<RemoveDevicesEvent>(), 10013, "RemoveDevicesEvent"},
    {Make<SaveBookmarkEvent>(), 10014, "SaveBookmarkEvent"},
    {Make<RemoveBookmarksEvent>(), 10015, "RemoveBookmarksEvent"},
    {Make<SaveEventRuleEvent>(), 10016, "SaveEventRuleEvent"},
    {Make<RemoveEventRulesEvent>(), 10017, "RemoveEventRulesEvent"},
    {Make<SaveEventScheduleEvent>(), 10018, "SaveEventScheduleEvent"},
    {Make<RemoveEventSchedulesEvent>(), 10019, "RemoveEventSchedulesEvent"},
    {Make<EmailEvent>(), 10020, "EmailEventType"},
    {Make<SaveEventEmailEvent>(), 10021, "SaveEventEmailEvent"},
    {Make<RemoveEventEmailEvent>(), 10022, "RemoveEventEmailEvent"},
    {Make<SaveChannelsEvent>(), 10023, "SaveChannelsEvent"},
    {Make<SaveDevicesCredentialEvent>(), 10024, "SaveDevicesCredentialEvent"},
    {Make<RestoreServiceEvent>(), 10025, "RestoreServiceEvent"},
    {Make<ResetServiceEvent>(), 10026, "ResetServiceEvent"},
    {Make<ShowSystemAlarmPanelEvent>(), 10027, "ShowSystemAlarmPanelEventType"},
    {Make<ShowEventPanelEvent>(), 10028, "ShowEventPanelEventType"},
    {Make<OpenLayoutEvent>(), 10029, "OpenLayoutEventType"},
    {Make<SaveGroupEvent>(), 10030, "SaveGroupEvent"},
    {Make<RemoveGroupsEvent>(), 10031, "RemoveGroupsEvent"},
    {Make<AddGroupMappingEvent>(), 10032, "AddGroupMappingEvent"},
    {Make<RemoveGroupMappingEvent>(), 10033, "RemoveGroupMappingEvent"},
    {Make<UpdateGroupMappingEvent>(), 10034, "UpdateGroupMappingEvent"},
    {Make<UpdateDevicesEvent>(), 10035, "UpdateDevicesEvent"},
    {Make<SaveLayoutsEvent>(), 10038, "SaveLayoutsEvent"},
    {Make<PriorityAlarmEvent>(), 10039, "PriorityAlarmEventType"},
    {Make<LoadLatestSettingsEvent>(), 10040, "LoadLatestSettingsEventType"},
    {Make<ShowSystemUpdatePanelEvent>(), 10041, "ShowSystemUpdatePanelEvent"},
    {Make<UpdateVerifyResultEvent>(), 10042, "UpdateVerifyResultEvent"},
    {Make<UpdateLdapSettingEvent>(), 10045, "UpdateLdapSettingEvent"},
};

} // namespace

TEST(CoreEventsTest, EveryCoreEventHasItsIdAndNameAndIsNoDeviceEvent)
{
    std::set<int> ids;
    for (const auto& c : Cases) {
        // The same assertions run for each row, so the trace is what tells a failing event from
        // the others.
        SCOPED_TRACE(c.name);
        auto event = c.make();
        EXPECT_EQ(event->EventTypeId(), c.id);
        EXPECT_EQ(event->EventTypeName(), c.name);
        EXPECT_FALSE(event->IsDeviceEvent());
        // insert returns false in second for an id already seen. As the id was just compared with
        // the event's own, two classes sharing an id are caught here even if both rows agree with
        // their classes.
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id";
        EXPECT_GE(c.id, 10001);
        EXPECT_LE(c.id, 10045);
    }
    // The range 10001 to 10045 has 45 values, and 10036, 10037, 10043 and 10044 are unused, which
    // leaves 41. Adding a row means raising this number, and the upper bound too if the id lies
    // beyond it.
    EXPECT_EQ(ids.size(), 41u);
}

TEST(CoreEventsTest, EventsWithoutPayloadStillCarryTheBaseMembers)
{
    // Fresh objects must start with an empty service id and a zero time, and both members must be
    // writable through the base pointer.
    for (auto make : {Make<RemoveEventEmailEvent>(), Make<RestoreServiceEvent>(), Make<ResetServiceEvent>(),
                      Make<LoadLatestSettingsEvent>()}) {
        auto event = make();
        EXPECT_TRUE(event->serviceID.empty());
        EXPECT_EQ(event->serviceUtcTimeMsec, 0);
        event->serviceID = "svc";
        event->serviceUtcTimeMsec = 42;
        EXPECT_EQ(event->serviceID, "svc");
        EXPECT_EQ(event->serviceUtcTimeMsec, 42);
    }
}

TEST(CoreEventsTest, ConnectionTypeChangeIsADeviceEventAndDowncastKeepsPayload)
{
    auto change = std::make_shared<::Corvane::Device::Z4DeviceConnectionTypeChangeEvent>();
    std::shared_ptr<EventBase> base = change;
    EXPECT_TRUE(base->IsDeviceEvent());
    EXPECT_EQ(base->EventTypeId(), 9);
    EXPECT_EQ(base->EventTypeName(), "Z4DeviceConnectionTypeChangeEvent");

    auto priority = std::make_shared<PriorityAlarmEvent>();
    priority->ruleName = "rule";
    priority->alarmDurationSeconds = 30;
    std::shared_ptr<EventBase> asBase = priority;
    // The id is asserted before the cast because static_pointer_cast does no runtime check. A
    // wrong id ends the test here instead of reading the object as the wrong class.
    ASSERT_EQ(asBase->EventTypeId(), 10039);
    auto back = std::static_pointer_cast<PriorityAlarmEvent>(asBase);
    EXPECT_EQ(back->ruleName, "rule");
    EXPECT_EQ(back->alarmDurationSeconds, 30);
    EXPECT_EQ(back->serviceUtcTimeMsec, 0);
}
