#include "MediaSource/TalkChannels.h"

namespace Corvane::Media {

namespace {
// Until a microphone is wired in, no channel is talking and none can be
// served: a talk the device accepted is reported as a microphone failure.
class NoMicrophone final : public ITalkChannels
{
public:
    bool isTalking(const std::string&, const std::string&) override { return false; }
    bool setTalking(const std::string&, const std::string&, bool on) override { return !on; }
};
} // namespace

std::shared_ptr<ITalkChannels> ITalkChannels::microphone()
{
    static const std::shared_ptr<ITalkChannels> none = std::make_shared<NoMicrophone>();
    return none;
}

} // namespace Corvane::Media
