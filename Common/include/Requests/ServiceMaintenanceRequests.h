#pragma once

// Requests about the service as a whole: its information, first setup,
// backup, restore, reset, software update and usage statistics.

#include <Records/Statistics.h>
#include <RequestBase.h>

#include <string>

namespace Corvane::Core {

struct GetServiceInformationRequest : RequestBase
{
};

// First-run setup: the first administrator's user id (it becomes the
// service id) and its stored password digest.
struct SetupServiceRequest : RequestBase
{
    std::string userID;
    std::string password; // digest, never logged
};

struct BackupServiceRequest : RequestBase
{
    std::string folder; // UTF-8
    bool includeDeviceCredential = false;
};

struct RestoreServiceRequest : RequestBase
{
    std::string backupFilePath; // UTF-8
};

struct ResetServiceRequest : RequestBase
{
};

struct UpdateSoftwareServiceRequest : RequestBase
{
};

struct UpdateStatisticsRequest : RequestBase
{
    Statistics statistics;
};

} // namespace Corvane::Core
