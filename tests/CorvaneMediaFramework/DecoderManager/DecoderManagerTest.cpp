/*
 * Checks how DecoderManager shares pixel budgets between hardware decoding paths and how it
 * answers CPU overload by switching to I-frame mode. A FakeProbe stands in for the machine's
 * hardware, so results depend on the paths and driver answers a test passes in. A request goes
 * through GetAvaliableCodecMethod, which picks a method and books its pixels; DecoderClosed takes
 * the booking back. CPU samples go through checkCpuUsage, and a RecordingLogSink keeps the mode
 * changes in order. Most steps build on the bookings and samples before them, so their order
 * matters.
 */
#include "DecoderManager/DecoderManager.h"

#include "../Support/FakeHardware.h"

#include <gtest/gtest.h>

using namespace Corvane::Media;
using CorvaneMediaTest::FakeProbe;
using CorvaneMediaTest::RecordingLogSink;
using Query = IHardwareProbe::DriverQuery;

namespace {
// This is 2,073,600 pixels; sixteen such pictures make 33,177,600, exactly 7680 x 4320, the
// largest servable size.
constexpr int k1080p = 1920 * 1080;

// The paths are what the fake probe reports as present; the channel counts set here decide how
// much each may carry. The expected grants below rest on these counts, so changing one moves the
// hand-over points.
std::unique_ptr<DecoderManager> makeManager(std::set<int> paths, bool useHardware = true)
{
    auto manager = std::make_unique<DecoderManager>(std::make_shared<FakeProbe>(std::move(paths)), nullptr);
    manager->setUseHardwareDecoding(useHardware);
    // Start-up defaults of the local settings.
    manager->setCudaChannelCount(16);
    manager->setQsvChannelCount(8);
    manager->setToolboxChannelCount(0);
    return manager;
}
} // namespace

// The requests are all alike, so the order of grants shows the preference: CUVID until its 16
// channels are full, then Quick Sync for 8. Toolbox is reported too but has 0 channels, so 16 + 8
// = 24 grants use up the hardware and the 25th is software, which still counts in the pixel total.
TEST(DecoderManager, BudgetsGrantHardwareToTheirLimitsThenSoftware)
{
    auto manager = makeManager({DecodeQSV, DecodeCUVID, DecodeToolbox});
    EXPECT_TRUE(manager->supportsHardwareDecoding());
    std::vector<int> granted;
    for (int i = 0; i < 25; ++i)
        granted.push_back(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(granted[i], DecodeCUVID) << i;
    for (int i = 16; i < 24; ++i)
        EXPECT_EQ(granted[i], DecodeQSV) << i;
    EXPECT_EQ(granted[24], DecodeSW);
    EXPECT_EQ(manager->totalPixel(), 25 * k1080p);

    // A small picture never gets Quick Sync.
    auto qsvOnly = makeManager({DecodeQSV});
    // 307,200 pixels are refused and 921,600 accepted, so the lower limit for Quick Sync lies
    // between these two sizes.
    EXPECT_EQ(qsvOnly->GetAvaliableCodecMethod(640 * 480, DecodeSW, false), DecodeSW);
    EXPECT_EQ(qsvOnly->GetAvaliableCodecMethod(1280 * 720, DecodeSW, false), DecodeQSV);

    // Closing gives the pixels back and a later decoder gets the path again.
    manager->DecoderClosed(DecodeCUVID, k1080p, false);
    EXPECT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false), DecodeCUVID);

    auto noHardware = makeManager({DecodeQSV, DecodeCUVID}, false);
    EXPECT_EQ(noHardware->GetAvaliableCodecMethod(k1080p, DecodeSW, false), DecodeSW);
    EXPECT_FALSE(makeManager({DecodeToolbox})->supportsHardwareDecoding());
}

TEST(DecoderManager, HardwareFailureShrinksThatPathsBudget)
{
    // The second argument names the method that has just failed, and DecodeSW there means none
    // has. The failed decoder is closed before it asks again, so the budget is cut while 5
    // decoders are booked, not 6.
    auto manager = makeManager({DecodeCUVID});
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false), DecodeCUVID);
    // The sixth failed and closed (5 in use); its re-open excludes CUVID.
    manager->DecoderClosed(DecodeCUVID, k1080p, false);
    EXPECT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeCUVID, false), DecodeSW);
    EXPECT_EQ(manager->totalPixels(DecodeCUVID), 3 * DecoderManager::kPixelsPerChannel);
    EXPECT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false), DecodeSW); // 5 used > 3 allowed
}

TEST(DecoderManager, SequenceDecodersUseBudgetsButNotTheLoadTotal)
{
    // The third argument marks a sequence decoder. The close repeats the method, pixels and flag
    // of the grant, so that the booking cancels out exactly.
    auto manager = makeManager({DecodeCUVID});
    EXPECT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, true), DecodeCUVID);
    EXPECT_EQ(manager->usedPixels(DecodeCUVID), k1080p);
    EXPECT_EQ(manager->totalPixel(), 0);
    manager->DecoderClosed(DecodeCUVID, k1080p, true);
    EXPECT_EQ(manager->usedPixels(DecodeCUVID), 0);
}

TEST(DecoderManager, CudaEncoderNeedsTheSwitchAndANewEnoughDriver)
{
    struct Case
    {
        Query query;
        unsigned version;
        bool useHardware;
        bool expected;
    };
    // 52741 is the lowest version accepted and 52740 just misses it. The CUVID path is present in
    // every row, so only the query result, the version and the switch can change the answer.
    const Case cases[] = {
        {Query::Ok, 52741, true, true},      {Query::Ok, 52740, true, false},
        {Query::Ok, 53000, false, false},    {Query::NotInitialised, 0, true, false},
        {Query::Failed, 0, true, false},
    };
    for (const auto& c : cases) {
        DecoderManager manager(std::make_shared<FakeProbe>(std::set<int>{DecodeCUVID}, c.query, c.version), nullptr);
        manager.setUseHardwareDecoding(c.useHardware);
        EXPECT_EQ(manager.useCudaEncoder(), c.expected) << c.version;
    }
    // The real probe on a machine without NVIDIA's interface.
    unsigned version = 1;
    EXPECT_EQ(FFmpegHardwareProbe().nvidiaDriverVersion(version), Query::NotInitialised);
}

TEST(DecoderManager, SustainedLoadSwitchesToIFrameModeAndRecoveryFollowsTheProcessShare)
{
    auto manager = makeManager({});
    auto sink = std::make_shared<RecordingLogSink>();
    manager->setSystemLogSink(sink);
    // One open decoder gives the manager a pixel total above zero when the overload comes.
    manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false);

    // The first argument is the whole machine's CPU load and the last the process's own share.
    // Nineteen samples are not enough however high they are; the twentieth switches the mode.
    for (int i = 0; i < 19; ++i)
        manager->checkCpuUsage(95, 0, 0, 30);
    EXPECT_FALSE(manager->isIFrameMode()) << "needs 20 samples";
    manager->checkCpuUsage(95, 0, 0, 30);
    ASSERT_TRUE(manager->isIFrameMode());
    ASSERT_EQ(sink->types(), std::vector<std::string>{"SystemEvent.IFrameMode"});
    EXPECT_EQ(sink->entries[0].dataParameters.at("CPU"), "95.0");
    EXPECT_TRUE(sink->entries[0].isService);
    EXPECT_TRUE(sink->entries[0].deviceID.empty());

    // 150 samples at 80 with the process at 20 now and 30 at overload:
    // 80 - 20 + 30 = 90, stays.
    for (int i = 0; i < 160; ++i)
        manager->checkCpuUsage(80, 0, 0, 20);
    EXPECT_TRUE(manager->isIFrameMode());
    // At 55: 55 - 20 + 30 = 65 < 70, back to full frames.
    for (int i = 0; i < 151 && manager->isIFrameMode(); ++i)
        manager->checkCpuUsage(55, 0, 0, 20);
    EXPECT_FALSE(manager->isIFrameMode());
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(sink->types(), (std::vector<std::string>{"SystemEvent.IFrameMode", "SystemEvent.FullFrameMode"}));
    EXPECT_TRUE(sink->entries[1].dataParameters.empty());
}

TEST(DecoderManager, IFrameModeEndsWhenThePixelTotalFallsOrOnRequest)
{
    auto manager = makeManager({});
    auto sink = std::make_shared<RecordingLogSink>();
    manager->setSystemLogSink(sink);
    manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false);
    manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false);
    // Overload is reached with two decoders open, 4,147,200 pixels. Closing one leaves 2,073,600,
    // and that alone ends the mode without a further CPU sample.
    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(90, 0, 0, 10);
    ASSERT_TRUE(manager->isIFrameMode());
    manager->DecoderClosed(DecodeSW, k1080p, false); // below the pixels at overload
    EXPECT_FALSE(manager->isIFrameMode());

    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(90, 0, 0, 10);
    ASSERT_TRUE(manager->isIFrameMode());
    manager->switchFullFrameMode();
    EXPECT_FALSE(manager->isIFrameMode());
    manager->switchFullFrameMode(); // already off: no second entry
    // Two entries into I-frame mode and two returns make four; a repeated request that logged
    // again would make five.
    EXPECT_EQ(sink->types().size(), 4u);
}

TEST(DecoderManager, WithoutOverloadProtectionEveryFrameIsDecodedAndTheLoadIsStillNoted)
{
    auto manager = makeManager({});
    auto sink = std::make_shared<RecordingLogSink>();
    manager->setSystemLogSink(sink);
    manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false);
    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(90, 0, 0, 10);
    ASSERT_TRUE(manager->isIFrameMode());
    EXPECT_EQ(manager->iFrameModeEntries(), 1);

    // Switching the protection off ends I-frame mode at once, with its log entry.
    manager->setOverloadProtection(false);
    EXPECT_FALSE(manager->isIFrameMode());
    EXPECT_EQ(sink->types(), (std::vector<std::string>{"SystemEvent.IFrameMode", "SystemEvent.FullFrameMode"}));
    for (int i = 0; i < 30; ++i)
        manager->checkCpuUsage(95, 0, 0, 10);
    EXPECT_FALSE(manager->isIFrameMode());
    EXPECT_EQ(manager->iFrameModeEntries(), 1);
    // The first loop counts one overload, at its 20th sample, and each of the 30 samples taken
    // with the protection off counts too: 1 + 30 = 31.
    EXPECT_EQ(manager->overloadSamples(), 31);
    EXPECT_EQ(sink->types().size(), 2u);

    manager->setOverloadProtection(true);
    // One sample is enough here because the earlier ones were kept while the protection was off;
    // the 20 needed are already there.
    manager->checkCpuUsage(95, 0, 0, 10);
    EXPECT_TRUE(manager->isIFrameMode());
    EXPECT_EQ(manager->iFrameModeEntries(), 2);
}

// Picture sizes come from streams and files. Only sizes up to a whole
// default budget (7680 x 4320) are servable; a count outside that range
// (a negative one from an overflowed product) never enters the budgets.
TEST(DecoderManager, SizesBeyondTheBoundNeverEnterTheBudgets)
{
    struct Case
    {
        int64_t width, height;
        bool servable;
    } const cases[] = {
        {0, 0, true},          {1920, 1080, true},     {7680, 4320, true},       {7681, 4320, false},
        {8192, 8192, false},   {16000, 16000, false},  {65535, 65535, false},    {-1, 1080, false},
        {1, 33177600, true},   {1, 33177601, false},   {4294967296, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecoderManager::isServableSize(c.width, c.height), c.servable) << c.width << "x" << c.height;

    auto manager = makeManager({DecodeCUVID});
    // The product is 4,294,836,225, which fits in 32 unsigned bits and becomes -131,071 as an int.
    // Multiplying unsigned values avoids signed overflow, which is undefined.
    const int overflowed = static_cast<int>(static_cast<uint32_t>(65535u * 65535u)); // negative
    for (int pixels : {overflowed, static_cast<int>(DecoderManager::kMaxPicturePixels + 1)}) {
        EXPECT_EQ(manager->GetAvaliableCodecMethod(pixels, DecodeSW, false), DecodeSW) << pixels;
        // CUVID was not granted for this count, so the close must leave the books alone too;
        // subtracting a negative count would raise the used pixels.
        manager->DecoderClosed(DecodeCUVID, pixels, false);
        EXPECT_EQ(manager->totalPixel(), 0) << pixels;
        EXPECT_EQ(manager->usedPixels(DecodeCUVID), 0) << pixels;
    }
    // An ordinary picture still gets CUVID, so the refused sizes have not used up or blocked its
    // budget.
    EXPECT_EQ(manager->GetAvaliableCodecMethod(k1080p, DecodeSW, false), DecodeCUVID);
}
