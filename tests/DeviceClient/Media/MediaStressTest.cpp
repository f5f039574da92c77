// Players opening and closing a stream while its frames flow: once a close
// is answered, that player's handler is never called again (run under the
// address sanitizer: no frame reaches a freed handler).

#include "MediaRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest::Media;
using CorvaneTest::Impl::Answers;

TEST(DeviceMediaStress, NoFrameReachesAPlayerAfterItsCloseWasAnswered)
{
    RtspEmulator emulator({"--describe", "av", "--stream-on-play", "--packets", "2000"});
    MediaRig rig(emulator, {});
    struct Player {
        std::atomic<bool> closed{false};
        std::atomic<int> late{0};
        std::atomic<int> frames{0};
    };
    // One long-lived viewer keeps the stream open while others come and go.
    FrameLog keeper;
    Answers answers;
    auto keep = rig.openRequest("keeper", 1);
    keep->mediaRequestInfo.mediaStreamHandler = keeper.handler();
    rig.impl->DeviceMediaOpen(keep, answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    std::vector<std::shared_ptr<Player>> players;
    std::size_t expected = 1;
    for (int i = 0; i < 40; ++i) {
        auto player = std::make_shared<Player>();
        players.push_back(player);
        // The handler holds the player weakly, as a media control's safe
        // handler does: a late frame finds it gone or closed.
        std::weak_ptr<Player> weak = player;
        auto request = rig.openRequest("p" + std::to_string(i), i % 4 == 0 ? 2 : 1);
        request->mediaRequestInfo.mediaStreamHandler = [weak](const auto&) {
            if (auto p = weak.lock()) {
                ++p->frames;
                if (p->closed)
                    ++p->late;
            }
        };
        rig.impl->DeviceMediaOpen(request, answers.response());
        if (i % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto close = std::make_shared<DeviceMediaCloseRequest>();
        close->channelID = "1";
        close->mediaID = request->mediaID;
        rig.impl->DeviceMediaClose(close, [player, &answers](const std::shared_ptr<ResponseBase>& r) {
            player->closed = true;
            answers.response()(r);
        });
        expected += 2;
        if (i % 5 == 0)
            players[static_cast<std::size_t>(i) / 2].reset(); // some controls go away entirely
    }
    ASSERT_TRUE(answers.waitCount(expected, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const auto& p : players)
        if (p) {
            EXPECT_EQ(p->late, 0);
        }
    EXPECT_GT(keeper.count(), 0u);
    EXPECT_EQ(rig.agentCount(), 1u); // the keeper's
    // The keeper's log goes before the rig: its stream is closed first, so
    // no frame reaches it after the test.
    auto close = std::make_shared<DeviceMediaCloseRequest>();
    close->channelID = "1";
    close->mediaID = keep->mediaID;
    rig.impl->DeviceMediaClose(close, answers.response());
    ASSERT_TRUE(answers.waitCount(expected + 1, std::chrono::seconds(30)));
    EXPECT_EQ(rig.agentCount(), 0u);
}
