// SMTP replies come from the mail server: any bytes, split anywhere, must
// give the same replies as the whole stream and never break the reader.
#include "Smtp/SmtpReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<Corvane::SmtpReply> ReadAll(const char* data, size_t size, size_t split)
{
    Corvane::SmtpReplyReader reader;
    std::vector<Corvane::SmtpReply> replies;
    Corvane::SmtpReply reply;
    auto drain = [&] {
        while (reader.pull(reply))
            replies.push_back(reply);
        if (!reader.checkInvariants())
            std::abort();
    };
    reader.push(data, split);
    drain();
    reader.push(data + split, size - split);
    drain();
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const auto whole = ReadAll(text, size, size);
    const auto split = ReadAll(text, size, size / 2);
    if (whole.size() != split.size())
        std::abort();
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i].code < 100 || whole[i].code > 999 || whole[i].code != split[i].code
            || whole[i].lines != split[i].lines)
            std::abort();
    }
    return 0;
}
