// The PARAMETERS column of the log tables is read back from files on disk:
// any text must read without crashing, what was read must write and read
// back to the same maps, and where the one-pass reader takes a text it must
// read what the document reader reads.

#include <database/EventLogParameters.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::Core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EventLogParameters::ParameterMap source;
    EventLogParameters::ParameterMap values;
    EventLogParameters::Read(text, source, values);

    EventLogParameters::ParameterMap sourceAny;
    EventLogParameters::ParameterMap valuesAny;
    EventLogParameters::ReadAny(text.c_str(), sourceAny, valuesAny);
    if (sourceAny != source || valuesAny != values)
        std::abort();
    EventLogParameters::ParameterMap sourceWritten;
    EventLogParameters::ParameterMap valuesWritten;
    if (EventLogParameters::ReadWritten(text.c_str(), sourceWritten, valuesWritten) &&
        (sourceWritten != source || valuesWritten != values))
        std::abort();

    EventLogParameters::ParameterMap sourceAgain;
    EventLogParameters::ParameterMap valuesAgain;
    EventLogParameters::Read(EventLogParameters::Write(source, values), sourceAgain, valuesAgain);
    // What was read holds no zero characters (reads stop at one), so the
    // written text must give the same maps back.
    if (sourceAgain != source || valuesAgain != values)
        std::abort();
    return 0;
}
