#include "LogRecordID.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace Corvane::Core {

std::string NewLogRecordID()
{
    // The default constructor seeds the whole generator state from the
    // operating system's random source. The 64-bit twister gives the 16
    // bytes in two draws.
    thread_local boost::uuids::basic_random_generator<boost::random::mt19937_64> generator;
    return boost::uuids::to_string(generator());
}

} // namespace Corvane::Core
