// A blocking job's way back to its client's strand: it posts while the
// client is there and drops the handler once the client closed it.

#include "StrandGate.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <gtest/gtest.h>

#include <memory>

using Corvane::Device::StrandGate;

TEST(StrandGate, PostsToTheStrandUntilClosedThenDropsTheHandler)
{
    boost::asio::io_context io;
    auto strand = boost::asio::make_strand(io.get_executor());
    StrandGate gate(strand);
    int ran = 0;
    EXPECT_TRUE(gate.post([&] { ran += strand.running_in_this_thread() ? 1 : 100; }));
    io.run();
    EXPECT_EQ(ran, 1);

    gate.close();
    auto held = std::make_shared<int>(0);
    EXPECT_FALSE(gate.post([&ran, held] { ++ran; }));
    EXPECT_EQ(held.use_count(), 1); // the refused handler is gone at once
    io.restart();
    io.run();
    EXPECT_EQ(ran, 1);
}
