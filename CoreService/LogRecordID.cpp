#include "LogRecordID.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdint>
#include <iterator>
#include <random>

namespace Corvane::Core {

namespace {

// A twister seeded from 256 bits of the operating system's random source,
// spread over its state by a seed sequence. The generator's own seeding
// filled the whole 312-word state from the random source, 2.5 KB a thread:
// threads that live briefly (a pool's, a storm's) paid it more than their
// ids cost. 256 bits keep the threads' streams apart as well.
boost::random::mt19937_64 SeededTwister()
{
    std::random_device source;
    std::uint32_t words[8];
    for (std::uint32_t& word : words)
        word = source();
    std::seed_seq sequence(std::begin(words), std::end(words));
    return boost::random::mt19937_64(sequence);
}

} // namespace

std::string NewLogRecordID()
{
    // The 64-bit twister gives the 16 bytes in two draws.
    thread_local boost::random::mt19937_64 twister = SeededTwister();
    thread_local boost::uuids::basic_random_generator<boost::random::mt19937_64> generator(&twister);
    return boost::uuids::to_string(generator());
}

} // namespace Corvane::Core
