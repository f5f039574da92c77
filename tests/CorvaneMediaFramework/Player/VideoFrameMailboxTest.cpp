// The one-frame mailbox between a source's worker and the GUI thread.

#include "Player/VideoFrameMailbox.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace {
using namespace Corvane::Media;

QVideoFrame Frame(int width)
{
    return QVideoFrame(width * 2 * 4, QSize(width, 2), width * 4, QVideoFrame::Format_ARGB32);
}

TEST(VideoFrameMailbox, AFrameOfTheSourceBeforeASwitchIsNeverDelivered)
{
    QObject receiver;
    int deliveries = 0;
    VideoFrameMailbox mailbox(&receiver, [&] { ++deliveries; });
    const quint64 before = mailbox.generation();
    ASSERT_TRUE(mailbox.post(Frame(4), 100, false, before));

    // The player switches sources: the waiting frame goes, and a frame the
    // old source's worker was still handing over when the switch came is
    // refused, even from another thread.
    mailbox.clear();
    bool lateAccepted = true;
    std::thread worker([&] { lateAccepted = mailbox.post(Frame(8), 200, false, before); });
    worker.join();
    EXPECT_FALSE(lateAccepted);
    VideoFrameMailbox::Letter letter;
    EXPECT_FALSE(mailbox.take(letter));

    // The new source's connection posts in the new generation.
    ASSERT_TRUE(mailbox.post(Frame(16), 300, true, mailbox.generation()));
    ASSERT_TRUE(mailbox.take(letter));
    EXPECT_EQ(letter.frame.width(), 16);
    EXPECT_EQ(letter.playbackTimeMsec, 300);
    EXPECT_TRUE(letter.jpegColorSpace);
    QCoreApplication::processEvents();
    EXPECT_GE(deliveries, 1);

    mailbox.detach();
    EXPECT_FALSE(mailbox.post(Frame(4), 400, false, mailbox.generation()));
}

} // namespace
