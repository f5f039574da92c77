#pragma once

#include <Records/ServiceInformation.h>
#include <ResponseBase.h>

#include <string>

namespace Corvane::Core {

// The response fields followed by the five fields of the service row, so
// the stored row is answered by one assignment to the ServiceInformation
// part.
struct GetServiceInformationResponse : ResponseBase, ServiceInformation
{
};

struct BackupServiceResponse : ResponseBase
{
    std::string backupFilePath; // the file written
};

} // namespace Corvane::Core
