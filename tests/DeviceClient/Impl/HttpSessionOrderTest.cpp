// Callbacks of one HttpSession keep the order of its queue, also when the
// next request fails before it reaches the network.

#include "../http/HttpPeers.h"

#include <gtest/gtest.h>

using namespace CorvaneTest;
using namespace CorvaneTest::Http;

// Three requests share one session, and the middle one fails locally because its file does not
// exist. The deliveries must still arrive as 1 (ok), 2 (failed), 3 (ok).
TEST(HttpSessionOrderTest, UploadThatCannotOpenItsFileAnswersAfterTheRequestBeforeIt)
{
    Emulator emulator;
    SessionRig rig(emulator.host(), emulator.port(), false);
    Deliveries deliveries;
    // The 200 ms delay keeps request 1 pending while the others are queued, so an upload failure
    // reported straight away would show up as all[0].
    rig.session->requestGet("/emulator/slow?ms=200", false, deliveries.callback(1), 10);
    rig.session->requestUpload("/vlk-cgi/system.cgi?msubmenu=firmwareupdate&action=control",
                               "/nonexistent/firmware.bin", deliveries.callback(2), 10);
    rig.session->requestGet("/emulator/reply?value=3", false, deliveries.callback(3), 10);
    ASSERT_TRUE(deliveries.waitFinal(3));
    const auto all = deliveries.all();
    // Must be an ASSERT: the indexing below would run out of range on a shorter list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, 1);
    EXPECT_FALSE(all[0].second.isFailed);
    EXPECT_EQ(all[1].first, 2);
    EXPECT_TRUE(all[1].second.isFailed);
    EXPECT_EQ(all[2].first, 3);
    EXPECT_FALSE(all[2].second.isFailed);
}

TEST(HttpSessionOrderTest, QueueClearedBeforeTheNextRequestStartsStillAnswersIt)
{
    Emulator emulator;
    SessionRig rig(emulator.host(), emulator.port(), false);
    Deliveries deliveries;
    for (int i = 0; i < 4; ++i)
        rig.session->requestGet("/emulator/reply?value=" + std::to_string(i), false, deliveries.callback(i), 10);
    // The close may catch the four requests at different stages, so only the number of answers is
    // checked, not their order or outcome.
    rig.session->close();
    ASSERT_TRUE(deliveries.waitFinal(4));
    EXPECT_EQ(deliveries.all().size(), 4u);
}
