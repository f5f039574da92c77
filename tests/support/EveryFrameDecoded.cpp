// Linked into the test programs that decode video: every picture is decoded
// whatever the test machine's load. On a busy machine the decoders would
// otherwise keep to key frames once the machine has been loaded for the
// monitor's whole history (some twenty seconds), which a suite of cases
// sharing one process outlasts.

#include <DecoderManager/DecoderManager.h>

#include <gtest/gtest.h>

namespace {

class EveryFrameDecoded : public ::testing::Environment
{
public:
    void SetUp() override { Corvane::Media::DecoderManager::instance()->setOverloadProtection(false); }
};

const ::testing::Environment* const kEveryFrameDecoded = ::testing::AddGlobalTestEnvironment(new EveryFrameDecoded);

} // namespace
