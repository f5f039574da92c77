#pragma once

// What the object search view model tests share: AI results, JPEG
// snapshots, and a bridge over the stand-in core whose object cache names
// the cameras, whose snapshot operation serves a picture per URL and whose
// object searches answer with a fixed set of results.

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ObjectSearchTest {

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;

inline MetaAttribute Result(const std::string& deviceId, int channel, std::int64_t time,
                            AiClassType type = AiClassType::Person)
{
    MetaAttribute r;
    r.deviceId = deviceId;
    r.channelId = channel;
    r.deviceTime = time;
    r.attributeType = static_cast<int>(type);
    r.imageUrl = "http://" + deviceId + "/shot/" + std::to_string(time) + ".jpg";
    r.imageWidth = 640;
    r.imageHeight = 360;
    r.objectId = static_cast<int>(time % 100000);
    r.eventLogId = deviceId + "-" + std::to_string(time);
    return r;
}

inline std::vector<unsigned char> Jpeg(int width, int height, const QColor& colour = QColor(200, 80, 40))
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

class Rig
{
public:
    // Size of the pictures served for a URL (the device's answer).
    using Picture = std::function<std::vector<unsigned char>(const std::string& url)>;

    Rig()
        : core(std::make_shared<BridgeTest::FakeCoreService>())
        , bridge(std::make_unique<QCoreServiceManager>(core))
    {
    }
    ~Rig()
    {
        core->Drain();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Names channels in the object cache: {device, channel, name}; each is
    // in use and can search persons.
    void NameChannels(const std::vector<std::vector<std::string>>& channels)
    {
        auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
        for (const auto& c : channels) {
            Corvane::Core::Device& device = event->devices[c[0]];
            device.deviceID = c[0];
            device.name = "Recorder " + c[0];
            Corvane::Core::DeviceChannel channel;
            channel.deviceID = c[0];
            channel.channelID = c[1];
            channel.name = c[2];
            channel.use = true;
            channel.supportPersonSearch = true;
            device.channels[c[1]] = channel;
        }
        bridge->DB()->UpdateByEvent(event);
    }

    // Every snapshot request answers with one successful picture per URL.
    void ServeSnapshots(Picture picture)
    {
        core->SetAnswer("DeviceUrlSnapShot", [picture](const std::shared_ptr<Corvane::RequestBase>& base) {
            auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(base);
            auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
            for (const std::string& url : request->urlList)
                response->snapShots.push_back({true, url, picture(url)});
            return response;
        });
    }

    // Every object search, the plate search too, answers in one piece with
    // the results of the device asked, whatever range or class it asks for.
    void AnswerSearches(const std::vector<MetaAttribute>& results)
    {
        auto answer = [results](const std::shared_ptr<Corvane::RequestBase>& base) {
            auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceMetaAttributeSearchRequest>(base);
            auto response = std::make_shared<Corvane::Device::DeviceMetaAttributeSearchResponse>();
            response->deviceId = request->deviceID;
            for (const MetaAttribute& result : results)
                if (result.deviceId == request->deviceID)
                    response->results.push_back(result);
            response->totalCount = static_cast<int>(response->results.size());
            return response;
        };
        core->SetAnswer("DeviceMetaAttributeSearch", answer);
        core->SetAnswer("DeviceOcrSearch", answer);
    }

    // The searches the core received through `operation`
    // ("DeviceMetaAttributeSearch" or "DeviceOcrSearch").
    std::vector<std::shared_ptr<Corvane::Device::DeviceMetaAttributeSearchRequest>>
    SearchRequests(const std::string& operation) const
    {
        std::vector<std::shared_ptr<Corvane::Device::DeviceMetaAttributeSearchRequest>> out;
        for (const auto& call : core->CallsOf(operation))
            out.push_back(std::dynamic_pointer_cast<Corvane::Device::DeviceMetaAttributeSearchRequest>(call.request));
        return out;
    }

    std::vector<std::shared_ptr<Corvane::Device::DeviceUrlSnapShotRequest>> SnapshotRequests() const
    {
        std::vector<std::shared_ptr<Corvane::Device::DeviceUrlSnapShotRequest>> out;
        for (const auto& call : core->CallsOf("DeviceUrlSnapShot"))
            out.push_back(std::dynamic_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(call.request));
        return out;
    }

    std::shared_ptr<BridgeTest::FakeCoreService> core;
    std::unique_ptr<QCoreServiceManager> bridge;
};

} // namespace ObjectSearchTest
