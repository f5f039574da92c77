#pragma once

// The audit log's readable sentences: what each of the audit types targets
// (the service, a device or a channel) and the sentence its JSON detail
// reads as. The change words are those the core's audit writer stores.

#include <LogManagerAuditRecords.h>

#include <QString>

#include <string>

namespace Corvane::Viewer {

using ChangeType = Corvane::Core::AuditOperationType;

// "Updated", "Added", "Removed", "Connect", "Disconnect" or "Fail"; any
// value outside 1-5 reads "Updated".
std::string ChangeTypeToString(ChangeType type);
// The type whose word equals `word` exactly; any other text is Updated.
ChangeType StringToChangeType(const std::string& word);

enum class AuditTarget { Service, Device, Channel };

// False for a type outside the known ones: such a record gets no row.
bool AuditTargetOf(const std::string& actionType, AuditTarget& target);

// The translated sentence of a record's detail. A missing or mistyped
// member, and every member after it, keeps its default; a detail that is not
// a JSON object leaves all defaults. Empty for an unknown type.
QString AuditDescription(const std::string& actionType, const std::string& detail);

} // namespace Corvane::Viewer
