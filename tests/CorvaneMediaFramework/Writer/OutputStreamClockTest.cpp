#include "Writer/OutputStreamClock.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace Corvane::Media;

TEST(OutputStreamClock, FirstTimeAfterBindSetsBothAndDurationsAddUp)
{
    AVFormatContext* format = avformat_alloc_context();
    AVStream* stream = avformat_new_stream(format, nullptr);
    stream->start_time = 77;
    OutputStreamClock clock;
    clock.bind(stream, 1);
    EXPECT_EQ(stream->start_time, 0);
    EXPECT_EQ(clock.setTime(5000), 5000);
    EXPECT_EQ(clock.current, 5000);
    EXPECT_EQ(clock.previous, 5000);
    clock.setTime(5040);
    EXPECT_EQ(clock.previous, 5000);
    EXPECT_EQ(clock.current, 5040);
    EXPECT_EQ(clock.advance(40), 40);
    EXPECT_EQ(clock.advance(40), 80);
    EXPECT_EQ(clock.lastDuration, 40);
    clock.clear();
    EXPECT_TRUE(clock.first);
    EXPECT_EQ(clock.stream, nullptr);
    EXPECT_EQ(clock.total, 0);
    avformat_free_context(format);
}
