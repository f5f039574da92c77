// Entries of the device operations whose families are not part of this
// client yet: each answers InvalidRequest once, on the client's strand, with
// the operation's answer type. A family replaces its entries as it is built.

#include "MorvaxDeviceClientImpl.h"

#include "Log.h"

#include <Responses/DeviceResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceSmartSearchResponse>("DeviceSmartSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextSearchResultResponse>("DeviceTextSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextPosConfResponse>("DeviceTextPosConf", handler);
}

} // namespace Corvane::Device
