#pragma once

// image.cgi: the focus mode of a channel (simple focus, reset, auto focus)
// and the defog part of its image enhancements (read and set).

#include "cgis/BaseCommand.h"
#include "cgis/ChannelControlCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DevicePtzRequests.h>
#include <RequestBase.h>

#include <string>

namespace Corvane::Device {

class ImageFocusModeControl : public ChannelControlCommand<DeviceImageFocusModeRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class ImageImageEnhancementsView : public BaseCommand, public IniParser
{
public:
    ImageImageEnhancementsView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~ImageImageEnhancementsView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // Channel.<c>.DefogMode=Off|Auto|Manual and Channel.<c>.DefogLevel=<n>;
    // the last entry of each kind wins, whatever its channel. A level that
    // is not a number reads as -1; an unknown mode leaves the mode as it was.
    bool parseIni(const NameValueText& table) override;

    // Defog mode number <-> the device's word ("" for a number without one).
    static const char* DefogModeName(int mode);

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    int m_defogMode = 0;
    int m_defogLevel = 0;
};

class ImageImageEnhancementsSetDefog : public ChannelControlCommand<DeviceSetDefogRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

} // namespace Corvane::Device
