#include "DeviceListModel.h"

#include "TreeLog.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/ServiceDeviceResponses.h>

#include <memory>

using DeviceCoreApi = Corvane::Core::ICoreService;

DeviceListModel::DeviceListModel(QObject* parent)
    : DeviceListModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceListModel::DeviceListModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
}

void DeviceListModel::connectionChange(const QVector<QString>& deviceList, bool connection)
{
    treeDebug("DeviceListModel::connectionChange devices={} connection={}", deviceList.size(), connection);
    m_deviceIds.clear();
    for (const QString& id : deviceList)
        m_deviceIds.insert(id.toStdString());
    if (!m_bridge || !m_bridge->DB())
        return;

    auto save = std::make_shared<Corvane::Core::UpdateDevicesRequest>();
    for (const std::string& id : m_deviceIds) {
        Corvane::Core::Device device;
        if (!m_bridge->DB()->FindDevice(id, device))
            continue;
        device.connectionInfo.use = connection;
        save->devices.push_back(device);
        auto disconnect = std::make_shared<Corvane::Device::DeviceDisconnectRequest>();
        disconnect->deviceID = id;
        m_bridge->RequestToCoreService(&DeviceCoreApi::DeviceDisconnect, this, disconnect,
                                       [](const QCoreServiceReplyPtr& reply) {
                                           qDebug() << (reply && reply->isSuccess()
                                                            ? "DeviceListModel::DisconnectDevice success"
                                                            : "DeviceListModel::DisconnectDevice fail");
                                       });
    }
    if (save->devices.empty())
        return;
    m_bridge->RequestToCoreService(&DeviceCoreApi::UpdateDevices, this, save,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       if (!reply || !reply->isSuccess()) {
                                           qDebug() << "DeviceListModel::SaveDevice fail";
                                           return;
                                       }
                                       treeDebug("DeviceListModel::SaveDevice success");
                                       const auto saved = reply->As<Corvane::Core::UpdateDevicesResponse>();
                                       if (saved)
                                           ConnectDevice(saved->devices);
                                   });
}

void DeviceListModel::ConnectDevice(const std::vector<Corvane::Core::Device>& devices)
{
    treeDebug("DeviceListModel::ConnectDevice device:{}", devices.size());
    if (!m_bridge)
        return;
    for (const Corvane::Core::Device& device : devices) {
        if (!device.connectionInfo.use)
            continue;
        auto request = std::make_shared<Corvane::Device::DeviceConnectRequest>();
        request->deviceID = device.deviceID;
        request->connectionInfo = device.connectionInfo;
        m_bridge->RequestToCoreService(&DeviceCoreApi::DeviceConnect, this, request,
                                       [](const QCoreServiceReplyPtr& reply) {
                                           qDebug() << (reply && reply->isSuccess()
                                                            ? "DeviceListModel::ConnectDevice success"
                                                            : "DeviceListModel::ConnectDevice fail");
                                       });
    }
}
