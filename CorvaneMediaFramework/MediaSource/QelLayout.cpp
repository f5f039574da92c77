#include "MediaSource/QelLayout.h"

namespace Corvane::Media::Qel {

int32_t unpackA(const uint8_t* b)
{
    const uint32_t value = (uint32_t(b[0] & 0x7f) << 25) | (uint32_t(b[1]) << 17) | (uint32_t(b[2] & 0x7f) << 10)
                           | (uint32_t(b[3]) << 2) | ((uint32_t(b[4]) >> 5) & 0x3);
    return static_cast<int32_t>(value);
}

int32_t unpackB(const uint8_t* c)
{
    const uint32_t value = (((uint32_t(c[0]) >> 5) & 0x3) << 30) | (uint32_t(c[1] & 0x7f) << 23)
                           | (uint32_t(c[2]) << 15) | (uint32_t(c[3] & 0x7f) << 8) | uint32_t(c[4]);
    return static_cast<int32_t>(value);
}

int videoCodec(int code)
{
    switch (code & 0x0f) {
    case 10: return 1; // H.265
    case 3: return 2;  // H.264
    case 2: return 3;  // MJPEG
    case 4:
    case 7: return 4; // MPEG-4
    case 11: return 5; // VP8
    default: return 0;
    }
}

int audioCodec(int code)
{
    switch (code & 0x0f) {
    case 1:
    case 2:
    case 10: return 1; // G.711 mu-law
    case 6:
    case 7: return 3;
    case 11: return 4; // G.726
    case 12: return 5; // AAC
    default: return 0;
    }
}

QSize resolution(int code)
{
    switch (code) {
    case 2: return {176, 144};
    case 3: return {176, 120};
    case 4: return {352, 288};
    case 6: return {704, 288};
    case 7: return {704, 240};
    case 8: return {704, 576};
    case 9: return {704, 480};
    case 10: return {720, 576};
    case 11: return {640, 480};
    case 12: return {320, 240};
    case 13: return {800, 600};
    case 14: return {1280, 720};
    case 15: return {1280, 1024};
    case 16: return {1024, 768};
    case 17:
    case 18: return {640, 360};
    case 19: return {800, 450};
    case 20: return {1920, 1080};
    case 21: return {1280, 960};
    case 22: return {1600, 1200};
    case 23: return {2048, 1536};
    default: return {352, 240};
    }
}

int aacSampleRate(int64_t index)
{
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
    return index >= 0 && index <= 12 ? kRates[index] : 16000;
}

} // namespace Corvane::Media::Qel
