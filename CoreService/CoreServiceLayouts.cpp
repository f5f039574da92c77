// Strand bodies of the requests that save and remove what users arrange:
// resource groups and their mappings, layouts, sequences, web pages,
// bookmarks, event rules, schedules, the e-mail settings and channel
// settings.
//
// Every body has one shape: the current session does the work (store,
// audit, cascade) and returns the answer; the caller is answered first;
// only then, and only when the answer is Success, are the core events
// published, in the order the receivers rely on (follow-on events for what
// the cascade changed, then the operation's own event, unless said
// otherwise below). processEvent only posts, so every event is processed
// after the body has returned.

#include "CoreService.h"

#include "EventRuleEngine.h"
#include "UserSession.h"

#include <Events/CoreEvents.h>
#include <Log.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceEventRequests.h>
#include <Requests/ServiceLayoutRequests.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

namespace {

using IdList = UserSession::IdList;

std::vector<std::string> ToVector(const IdList& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace

// ---- follow-on events of a cascade -------------------------------------------------

void CoreService::publishRemovedMapping(const std::string& groupID, const IdList& itemIDs)
{
    publish<RemoveGroupMappingEvent>([&](RemoveGroupMappingEvent& event) {
        event.groupID = groupID;
        event.itemIDs = ToVector(itemIDs);
    });
}

// The user groups whose rights changed, one event each, then the changed
// layouts in one event when there are any.
void CoreService::publishCascade(const UserSession::UserGroupMap& userGroups, const UserSession::LayoutMap& layouts)
{
    for (const auto& userGroup : userGroups)
        publish<SaveUserGroupEvent>([&](SaveUserGroupEvent& event) { event.userGroup = userGroup.second; });
    if (!layouts.empty())
        publish<SaveLayoutsEvent>([&](SaveLayoutsEvent& event) { event.layouts = layouts; });
}

// ---- resource groups and mappings ----------------------------------------------

void CoreService::OnSaveGroup(const std::shared_ptr<SaveGroupRequest>& request, const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveGroup(request)))
        publish<SaveGroupEvent>([&](SaveGroupEvent& event) { event.group = request->group; });
}

void CoreService::OnRemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request, const ResponseHandler& handler)
{
    IdList removedGroupIDs;
    UserSession::MappingsOut mappingsOut;
    if (!replySucceeded(handler, m_userSession->RemoveGroups(request, removedGroupIDs, mappingsOut)))
        return;
    for (const auto& mapping : mappingsOut) {
        if (!mapping.second.empty())
            publishRemovedMapping(mapping.first, mapping.second);
    }
    publish<RemoveGroupsEvent>([&](RemoveGroupsEvent& event) { event.groupIDs = request->ids; });
}

void CoreService::OnAddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request,
                                    const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->AddGroupMapping(request)))
        publish<AddGroupMappingEvent>([&](AddGroupMappingEvent& event) {
            event.groupID = request->groupID;
            event.mappings = request->mappings;
        });
}

void CoreService::OnRemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request,
                                       const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->RemoveGroupMapping(request)))
        publish<RemoveGroupMappingEvent>([&](RemoveGroupMappingEvent& event) {
            event.groupID = request->groupID;
            event.itemIDs = request->itemIDs;
        });
}

void CoreService::OnUpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request,
                                       const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->UpdateGroupMapping(request)))
        publish<UpdateGroupMappingEvent>([&](UpdateGroupMappingEvent& event) {
            event.sourceGroupID = request->sourceGroupID;
            event.targetGroupID = request->targetGroupID;
            event.itemIDs = request->itemIDs;
        });
}

void CoreService::OnAddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request,
                                              const ResponseHandler& handler)
{
    if (!replySucceeded(handler, m_userSession->AddGroupWithUpdateMapping(request)))
        return;
    const std::string nullGroupID = NoGroupID;
    const std::string& newGroupID = request->group.groupID;

    publish<SaveGroupEvent>([&](SaveGroupEvent& event) { event.group = request->group; });

    // Mappings that belonged to no group are added to the new group; those
    // of another group move from it.
    for (const auto& source : request->mappings) {
        const std::string& sourceGroupID = source.first;
        const auto& mappings = source.second;
        if (sourceGroupID == nullGroupID) {
            publish<AddGroupMappingEvent>([&](AddGroupMappingEvent& added) {
                added.groupID = newGroupID;
                added.mappings = mappings;
            });
            continue;
        }
        publish<UpdateGroupMappingEvent>([&](UpdateGroupMappingEvent& moved) {
            moved.sourceGroupID = sourceGroupID;
            moved.targetGroupID = newGroupID;
            moved.itemIDs.reserve(mappings.size());
            for (const GroupMapping& mapping : mappings)
                moved.itemIDs.push_back(mapping.channelID);
        });
    }
}

// ---- layouts, sequences, web pages ------------------------------------------------

void CoreService::OnSaveLayout(const std::shared_ptr<SaveLayoutRequest>& request, const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveLayout(request)))
        publish<SaveLayoutEvent>([&](SaveLayoutEvent& event) { event.layout = request->layout; });
}

void CoreService::OnRemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request,
                                  const ResponseHandler& handler)
{
    UserSession::SequenceMap sequencesOut;
    UserSession::UserGroupMap userGroupsOut;
    if (!replySucceeded(handler, m_userSession->RemoveLayouts(request, sequencesOut, userGroupsOut)))
        return;
    publish<RemoveLayoutsEvent>([&](RemoveLayoutsEvent& event) { event.layoutIDs = request->ids; });
    // The sequences that showed a removed layout lost that step. The user
    // groups whose rights named it are not announced: receivers ignore
    // rights to layouts that no longer exist.
    for (const auto& sequence : sequencesOut)
        publish<SaveSequenceLayoutEvent>(
            [&](SaveSequenceLayoutEvent& event) { event.sequenceLayout = sequence.second; });
}

void CoreService::OnSaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request,
                                       const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveSequenceLayout(request)))
        publish<SaveSequenceLayoutEvent>([&](SaveSequenceLayoutEvent& event) { event.sequenceLayout = request->sequenceLayout; });
}

void CoreService::OnRemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request,
                                          const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->RemoveSequenceLayouts(request)))
        publish<RemoveSequenceLayoutsEvent>([&](RemoveSequenceLayoutsEvent& event) { event.sequenceLayoutIDs = request->ids; });
}

void CoreService::OnSaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request, const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveWebpage(request)))
        publish<SaveWebpageEvent>([&](SaveWebpageEvent& event) { event.webpage = request->webpage; });
}

void CoreService::OnRemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request,
                                   const ResponseHandler& handler)
{
    UserSession::UserGroupMap userGroupsOut;
    UserSession::LayoutMap layoutsOut;
    UserSession::MappingsOut mappingsOut;
    if (!replySucceeded(handler, m_userSession->RemoveWebpages(request, userGroupsOut, layoutsOut, mappingsOut)))
        return;
    publishCascade(userGroupsOut, layoutsOut);
    for (const auto& mapping : mappingsOut)
        publishRemovedMapping(mapping.first, mapping.second);
    publish<RemoveWebpagesEvent>([&](RemoveWebpagesEvent& event) { event.webpageIDs = request->ids; });
}

// ---- bookmarks kept in the management database -------------------------------------

void CoreService::OnSaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request, const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveBookmark(request)))
        publish<SaveBookmarkEvent>([&](SaveBookmarkEvent& event) { event.bookmark = request->bookmark; });
}

void CoreService::OnRemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request,
                                    const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->RemoveBookmarks(request)))
        publish<RemoveBookmarksEvent>([&](RemoveBookmarksEvent& event) { event.bookmarkIDs = request->ids; });
}

// ---- event rules, schedules, e-mail --------------------------------------------------

void CoreService::OnSaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request,
                                  const ResponseHandler& handler)
{
    if (!replySucceeded(handler, m_userSession->SaveEventRule(request)))
        return;
    // The engine learns the rule before the next device event runs on the
    // strand, so the rule takes part in its evaluation.
    m_eventRuleManager->SaveEventRule(request->eventRule);
    publish<SaveEventRuleEvent>([&](SaveEventRuleEvent& event) { event.eventRule = request->eventRule; });
}

void CoreService::OnRemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request,
                                     const ResponseHandler& handler)
{
    if (!replySucceeded(handler, m_userSession->RemoveEventRules(request)))
        return;
    m_eventRuleManager->RemoveEventRule(request->ids);
    publish<RemoveEventRulesEvent>([&](RemoveEventRulesEvent& event) { event.eventRuleIDs = request->ids; });
}

void CoreService::OnSaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request,
                                      const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->SaveEventSchedule(request)))
        publish<SaveEventScheduleEvent>([&](SaveEventScheduleEvent& event) { event.eventSchedule = request->eventSchedule; });
}

void CoreService::OnRemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request,
                                         const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->RemoveEventSchedules(request)))
        publish<RemoveEventSchedulesEvent>([&](RemoveEventSchedulesEvent& event) { event.eventScheduleIDs = request->ids; });
}

void CoreService::OnSaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request,
                                   const ResponseHandler& handler)
{
    // The settings object is shared with the request, not copied.
    if (replySucceeded(handler, m_userSession->SaveEventEmail(request)))
        publish<SaveEventEmailEvent>([&](SaveEventEmailEvent& event) { event.eventEmail = request->eventEmail; });
}

void CoreService::OnRemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request,
                                     const ResponseHandler& handler)
{
    if (replySucceeded(handler, m_userSession->RemoveEventEmail(request)))
        processEvent(std::make_shared<RemoveEventEmailEvent>());
}

// ---- channel settings ------------------------------------------------------------------

void CoreService::OnSaveChannels(const std::shared_ptr<SaveChannelsRequest>& request, const ResponseHandler& handler)
{
    UserSession::UserGroupMap userGroupsOut;
    UserSession::LayoutMap layoutsOut;
    IdList removedBookmarkIDs;
    if (!replySucceeded(handler, m_userSession->SaveChannels(request, userGroupsOut, layoutsOut, removedBookmarkIDs)))
        return;
    publishCascade(userGroupsOut, layoutsOut);
    publish<SaveChannelsEvent>([&](SaveChannelsEvent& event) { event.channels = request->channels; });
}

} // namespace Corvane::Core
