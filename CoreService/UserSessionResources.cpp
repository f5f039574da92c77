// UserSession handlers of the objects a user arranges: resource groups and
// their mappings, layouts, sequences, web pages, stored bookmarks, event
// rules, schedules and the e-mail settings.

#include "UserSession.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "UserSessionSupport.h"
#include "database/DatabaseManager.h"

#include <Log.h>
#include <Records/Layout.h>
#include <Records/SequenceLayout.h>
#include <Requests/ServiceEventRequests.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Responses/ServiceEventResponses.h>
#include <Utility/StoredNames.h>

#include <string>

namespace Corvane::Core {

using SessionSupport::MakeResponse;
using SessionSupport::MayArrangeResources;
using SessionSupport::ToIdList;

// ---- resource groups and their mappings ------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::SaveGroup(const std::shared_ptr<SaveGroupRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->SaveGroup(request->group));
}

std::shared_ptr<ResponseBase> UserSession::RemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request,
                                                        IdList& removedGroupIDs, MappingsOut& mappingsOut)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->RemoveGroups(ToIdList(request->ids), removedGroupIDs, mappingsOut));
}

std::shared_ptr<ResponseBase> UserSession::AddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->AddGroupMapping(request->groupID, request->mappings));
}

std::shared_ptr<ResponseBase>
UserSession::RemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->RemoveGroupMapping(request->groupID, ToIdList(request->itemIDs)));
}

std::shared_ptr<ResponseBase>
UserSession::UpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->UpdateGroupMapping(request->sourceGroupID, request->targetGroupID,
                                                              ToIdList(request->itemIDs)));
}

std::shared_ptr<ResponseBase>
UserSession::AddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    const Group& group = request->group;
    auto response = MakeResponse(m_databaseManager->SaveGroup(group));
    if (response->errorCode != ErrorCode::Success)
        return response;
    // Every entry is tried; the answer is the first failure, so that the
    // caller never reports channels moved that stayed where they were. The
    // new group stays in place.
    for (const auto& [sourceGroupID, mappings] : request->mappings) {
        ErrorCode result = ErrorCode::Success;
        if (sourceGroupID == NilGroupID) {
            result = m_databaseManager->AddGroupMapping(group.groupID, mappings);
        } else {
            IdList mappedIDs;
            for (const GroupMapping& mapping : mappings)
                mappedIDs.push_back(mapping.channelID);
            result = m_databaseManager->UpdateGroupMapping(sourceGroupID, group.groupID, mappedIDs);
        }
        if (result == ErrorCode::Success)
            continue;
        CLOG_ERROR(LogTag::Service, "UserSession::AddGroupWithUpdateMapping mapping from group={} failed, error={}",
                   sourceGroupID, static_cast<int>(result));
        if (response->errorCode == ErrorCode::Success)
            response->errorCode = result;
    }
    return response;
}

// ---- layouts, sequences and web pages -----------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::SaveLayout(const std::shared_ptr<SaveLayoutRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    // Stored, such a name would become another one (see StoredNames).
    if (!IsStorableName(request->layout.name)) {
        CLOG_ERROR(LogTag::Service, "UserSession::SaveLayout refused layout {}: its name holds a NUL or starts with a "
                                    "byte order mark",
                   request->layout.layoutID);
        return MakeResponse(ErrorCode::InvalidRequest);
    }
    // A user arranges his own layouts only: one stored under another owner
    // is not overwritten, and a new one is not made in another's name.
    const auto stored = m_databaseManager->GetLayouts().find(request->layout.layoutID);
    if ((stored != m_databaseManager->GetLayouts().end() && !MayChangeOwnedBy(stored->second.userName))
        || !MayChangeOwnedBy(request->layout.userName)) {
        CLOG_WARN(LogTag::Service, "UserSession::SaveLayout refused layout {}: it is not the user's own (login id={})",
                  request->layout.layoutID, m_loginID);
        return MakeResponse(ErrorCode::PermissionDenied);
    }
    return MakeResponse(m_databaseManager->SaveLayout(request->layout));
}

std::shared_ptr<ResponseBase> UserSession::RemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request,
                                                         SequenceMap& sequencesOut, UserGroupMap& userGroupsOut)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    for (const std::string& id : request->ids) {
        const auto stored = m_databaseManager->GetLayouts().find(id);
        if (stored != m_databaseManager->GetLayouts().end() && !MayChangeOwnedBy(stored->second.userName)) {
            CLOG_WARN(LogTag::Service, "UserSession::RemoveLayouts refused layout {}: it is not the user's own "
                                       "(login id={})",
                      id, m_loginID);
            return MakeResponse(ErrorCode::PermissionDenied);
        }
    }
    return MakeResponse(m_databaseManager->RemoveLayouts(ToIdList(request->ids), sequencesOut, userGroupsOut));
}

std::shared_ptr<ResponseBase>
UserSession::SaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const SequenceLayout& sequence = request->sequenceLayout;
    const auto stored = m_databaseManager->GetSequenceLayouts().find(sequence.sequenceID);
    if ((stored != m_databaseManager->GetSequenceLayouts().end() && !MayChangeOwnedBy(stored->second.userName))
        || !MayChangeOwnedBy(sequence.userName)) {
        CLOG_WARN(LogTag::Service,
                  "UserSession::SaveSequenceLayout refused sequence {}: it is not the user's own (login id={})",
                  sequence.sequenceID, m_loginID);
        return MakeResponse(ErrorCode::PermissionDenied);
    }
    return MakeResponse(m_databaseManager->SaveSequenceLayout(sequence));
}

std::shared_ptr<ResponseBase>
UserSession::RemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    for (const std::string& id : request->ids) {
        const auto stored = m_databaseManager->GetSequenceLayouts().find(id);
        if (stored != m_databaseManager->GetSequenceLayouts().end() && !MayChangeOwnedBy(stored->second.userName)) {
            CLOG_WARN(LogTag::Service,
                      "UserSession::RemoveSequenceLayouts refused sequence {}: it is not the user's own (login id={})",
                      id, m_loginID);
            return MakeResponse(ErrorCode::PermissionDenied);
        }
    }
    return MakeResponse(m_databaseManager->RemoveSequenceLayouts(ToIdList(request->ids)));
}

std::shared_ptr<ResponseBase> UserSession::SaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(m_databaseManager->SaveWebpage(request->webpage));
}

std::shared_ptr<ResponseBase> UserSession::RemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request,
                                                          UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                                                          MappingsOut& mappingsOut)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    return MakeResponse(
        m_databaseManager->RemoveWebpages(ToIdList(request->ids), userGroupsOut, layoutsOut, mappingsOut));
}

// ---- stored bookmarks --------------------------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::SaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->SaveBookmark(request->bookmark));
}

std::shared_ptr<ResponseBase> UserSession::RemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->RemoveBookmarks(request->ids));
}

// ---- event rules, schedules, e-mail ----------------------------------------------------------

std::shared_ptr<GetEventRuleResponse> UserSession::GetEventRule()
{
    auto response = std::make_shared<GetEventRuleResponse>();
    response->eventRules = m_databaseManager->GetEventRules();
    return response;
}

std::shared_ptr<ResponseBase> UserSession::SaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const EventRule& rule = request->eventRule;
    const bool existed = m_databaseManager->HasEventRule(rule.eventRuleID);
    auto response = MakeResponse(m_databaseManager->SaveEventRule(rule));
    if (response->errorCode == ErrorCode::Success)
        m_logManager->AddEventRuleAuditLog(
            GetSessionID(), GetUserName(), GetHost(),
            static_cast<int>(existed ? AuditOperationType::Updated : AuditOperationType::Added), rule.name);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::RemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const auto rules = m_databaseManager->GetEventRules();
    auto response = MakeResponse(m_databaseManager->RemoveEventRules(ToIdList(request->ids)));
    if (response->errorCode != ErrorCode::Success)
        return response;
    for (const std::string& id : request->ids) {
        auto rule = rules.find(id);
        if (rule != rules.end())
            m_logManager->AddEventRuleAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                               static_cast<int>(AuditOperationType::Removed), rule->second.name);
    }
    return response;
}

std::shared_ptr<ResponseBase>
UserSession::SaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->SaveEventSchedule(request->eventSchedule));
}

std::shared_ptr<ResponseBase>
UserSession::RemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->RemoveEventSchedules(ToIdList(request->ids)));
}

std::shared_ptr<ResponseBase> UserSession::SaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->SaveEventEmail(request->eventEmail));
}

std::shared_ptr<ResponseBase> UserSession::RemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>&)
{
    return MakeResponse(m_databaseManager->RemoveEventEmail());
}

} // namespace Corvane::Core
