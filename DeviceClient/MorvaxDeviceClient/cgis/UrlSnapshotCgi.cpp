#include "cgis/UrlSnapshotCgi.h"

#include "Log.h"

#include <cctype>
#include <utility>

namespace Corvane::Device {

UrlSnapshotView::UrlSnapshotView(std::string logPrefix, std::string target, std::string url,
                                 std::shared_ptr<DeviceUrlSnapShotResponse> operationResponse)
    : BaseCommand(static_cast<JpegParser*>(this), std::move(logPrefix), std::make_shared<DeviceUrlSnapShotResponse>())
    , m_target(std::move(target))
    , m_url(std::move(url))
    , m_operationResponse(std::move(operationResponse))
{
}
UrlSnapshotView::~UrlSnapshotView() = default;

std::string UrlSnapshotView::RequestUri()
{
    return m_target;
}

std::shared_ptr<ResponseBase> UrlSnapshotView::ProcessPost()
{
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

bool UrlSnapshotView::parseJpeg(const std::string& body)
{
    UrlSnapShot shot;
    shot.isSuccess = true;
    shot.url = m_url;
    m_stored = true;
    if (body.empty()) {
        CLOG_ERROR(m_logPrefix.c_str(), "JPEG size is zero.");
        m_operationResponse->snapShots.push_back(std::move(shot));
        return false;
    }
    shot.image.assign(body.begin(), body.end());
    m_operationResponse->snapShots.push_back(std::move(shot));
    return true;
}

std::string UrlSnapshotView::TargetOf(const std::string& url)
{
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return {};
    }
    if (!url.empty() && url[0] == '/')
        return url.size() > 1 && url[1] == '/' ? std::string() : url; // "//host/..." names a host
    std::string lower;
    for (std::size_t i = 0; i < url.size() && i < 8; ++i)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))));
    std::size_t authority = 0;
    if (lower.rfind("http://", 0) == 0)
        authority = 7;
    else if (lower.rfind("https://", 0) == 0)
        authority = 8;
    else
        return {};
    const auto path = url.find('/', authority);
    if (path == std::string::npos)
        return {};
    return url.substr(path);
}

} // namespace Corvane::Device
