// Entries of the device operations whose families are not part of this
// client yet: each answers InvalidRequest once, on the client's strand, with
// the operation's answer type. A family replaces its entries as it is built.

#include "MorvaxDeviceClientImpl.h"

#include "Log.h"

#include <Responses/DeviceResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceMetaAttributeSearchResponse>("DeviceMetaAttributeSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceMetaAttributeSearchResponse>("DeviceOcrSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceUrlSnapShotResponse>("DeviceUrlSnapShot", handler);
}

void MorvaxDeviceClientImpl::DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceSmartSearchResponse>("DeviceSmartSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceEventSearchResponse>("DeviceEventSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextSearchResultResponse>("DeviceTextSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextPosConfResponse>("DeviceTextPosConf", handler);
}

void MorvaxDeviceClientImpl::DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceAddBookmarkResponse>("DeviceAddBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceUpdateBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceRemoveBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetAllBookmarkResponse>("DeviceGetAllBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceSearchCancel(const std::shared_ptr<DeviceRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSearchCancel", handler);
}

} // namespace Corvane::Device
