#pragma once

// A picture at an address the device handed out (the best shots of the AI
// searches): a GET of that address over the device's own session, the JPEG
// reply stored into the operation's answer.

#include "cgis/BaseCommand.h"
#include "cgis/JpegParser.h"

#include <Responses/DeviceSearchResponses.h>

#include <memory>
#include <string>

namespace Corvane::Device {

class UrlSnapshotView : public BaseCommand, public JpegParser
{
public:
    // `target` is what is sent (path and query); `url` is stored with the
    // picture exactly as the caller gave it.
    UrlSnapshotView(std::string logPrefix, std::string target, std::string url,
                    std::shared_ptr<DeviceUrlSnapShotResponse> operationResponse);
    ~UrlSnapshotView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJpeg(const std::string& body) override;
    bool stored() const { return m_stored; }

    // The request target of a device's picture address: the address itself
    // when it is a path ("/..."), the path and query of an absolute http(s)
    // URL (the host is never taken from the device: the picture comes over
    // this device's session). Empty when the address has no path or holds
    // a space or a control character: it is not sent.
    static std::string TargetOf(const std::string& url);

private:
    std::string m_target;
    std::string m_url;
    std::shared_ptr<DeviceUrlSnapShotResponse> m_operationResponse;
    bool m_stored = false;
};

} // namespace Corvane::Device
