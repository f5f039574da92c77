/*
 * Converts between bytes and base64 text. Both directions pack bits into a 32-bit integer:
 * Base64Encode cuts three bytes into four 6-bit indexes into kAlphabet, and Base64Decode collects
 * 6-bit values from DecodeValue and emits a byte whenever eight bits are there.
 */
#include "Util/Base64.h"

#include <limits>
#include <stdexcept>

namespace Corvane::Rtsp {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string Base64Encode(std::string_view input)
{
    const size_t groups = input.size() / 3 + (input.size() % 3 != 0 ? 1 : 0);
    // Checked before the multiplication by 4 below, which could otherwise wrap.
    if (groups > std::numeric_limits<size_t>::max() / 4)
        throw std::length_error("Converting too large a string to base64.");
    std::string out;
    out.reserve(groups * 4);
    size_t i = 0;
    for (; i + 3 <= input.size(); i += 3) {
        // The uint8_t casts keep bytes above 127 from sign-extending over their neighbours' bits.
        const uint32_t v = (uint32_t(uint8_t(input[i])) << 16) | (uint32_t(uint8_t(input[i + 1])) << 8) |
                           uint8_t(input[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const size_t rest = input.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: "M" becomes "TQ==" and "Ma" becomes "TWE=".
        uint32_t v = uint32_t(uint8_t(input[i])) << 16;
        if (rest == 2)
            v |= uint32_t(uint8_t(input[i + 1])) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string Base64Decode(std::string_view input)
{
    std::string out;
    out.reserve(input.size() / 4 * 3 + 3);
    uint32_t accumulator = 0;
    int bits = 0;
    for (const char ch : input) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '=')
            continue;
        const int value = DecodeValue(c);
        if (value < 0)
            break; // outside the alphabet: keep what was decoded so far
        // Bytes already emitted shift up and out of the unsigned value; the mask below hides those
        // still there.
        accumulator = (accumulator << 6) | uint32_t(value);
        bits += 6;
        // For "TQ==", T (19) and Q (16) make 12 bits; the top eight are 77, "M", and the four left
        // over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace Corvane::Rtsp
