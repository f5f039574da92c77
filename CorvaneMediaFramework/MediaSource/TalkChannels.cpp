#include "MediaSource/TalkChannels.h"

#include "AudioInputManager.h"

namespace Corvane::Media {

namespace {
// The audio input manager, looked up at each call: it is made on first use
// and may be gone while the application shuts down (then nobody talks).
class ProcessMicrophone final : public ITalkChannels
{
public:
    bool isTalking(const std::string& deviceId, const std::string& channelId) override
    {
        AudioInputManager* manager = AudioInputManager::instance();
        return manager && manager->getStatus(deviceId, channelId);
    }
    bool setTalking(const std::string& deviceId, const std::string& channelId, bool on) override
    {
        AudioInputManager* manager = AudioInputManager::instance();
        return manager ? manager->setStatus(deviceId, channelId, on) : !on;
    }
};
} // namespace

std::shared_ptr<ITalkChannels> ITalkChannels::microphone()
{
    static const std::shared_ptr<ITalkChannels> process = std::make_shared<ProcessMicrophone>();
    return process;
}

} // namespace Corvane::Media
