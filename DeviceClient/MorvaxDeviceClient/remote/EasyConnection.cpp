#include "EasyConnection.h"

#include "Log.h"
#include "Cloud/CloudService.h"

#include <Records/DeviceConnectionInfo.h>

namespace Corvane::Device {

namespace {
constexpr const char* Tag = "[EasyConnection] ";
}

EasyConnection::EasyConnection(std::string deviceUUID)
    : m_deviceUUID(std::move(deviceUUID))
{
}

EasyConnection::~EasyConnection() = default;

int EasyConnection::GetConnectionType()
{
    return -1;
}

void EasyConnection::StopP2PService()
{
}

bool EasyConnection::GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo&)
{
    CLOG_ERROR(Tag, "GetIpAndPortFromP2PServer :: no P2P relay available, deviceUUID={}, productP2PID={}",
               m_deviceUUID, info.productP2PID);
    return false;
}

bool EasyConnection::checkProductP2PID(const std::string& productP2PID)
{
    if (productP2PID.empty()) {
        CLOG_DEBUG(Tag, "productP2PID is empty.");
        return false;
    }
    if (productP2PID.find(ProductMarker) != std::string::npos)
        return true;
    CLOG_DEBUG(Tag, "productID is invalid. productID = {}", productP2PID);
    return false;
}

} // namespace Corvane::Device
