// Discovery, IP-setting and first-password replies arrive as UDP datagrams
// from anything on the network: every parser must read only within the
// received length (the fuzzer hands over a buffer of exactly that size) and
// never crash, and what it accepts must be self-consistent.

#include <discovery/DiscoveryDatagram.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Corvane::Core::Discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the datagram's size, so a read past it is caught
    // even where the fuzzer's own buffer would have room.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const std::uint8_t* bytes = datagram.empty() ? nullptr : datagram.data();

    ReplyRejection why = ReplyRejection::None;
    if (ParseDiscoveryReply(bytes, size, &why) && (size != 334 || why != ReplyRejection::None))
        std::abort();
    if (ParseIpv6DiscoveryReply(bytes, size, &why) && (size != 374 || why != ReplyRejection::None))
        std::abort();
    ParseIpSettingReply(bytes, size);
    const auto password = ParsePasswordReply(bytes, size);
    if (password.kind == PasswordReply::Kind::Key && size < 98)
        std::abort();
    if ((password.kind == PasswordReply::Kind::Refused || password.kind == PasswordReply::Kind::Applied) && size < 20)
        std::abort();
    return 0;
}
