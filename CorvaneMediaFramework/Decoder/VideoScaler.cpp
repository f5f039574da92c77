#include "Decoder/VideoScaler.h"

#include "Log.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVANE_HALVE_AVX2 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvane::Media {
namespace {
constexpr const char* kVideoScalerTag = "[FFMPEG-VSCALE] ";

const char* formatName(int format)
{
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "none";
}

// Rounds up to a multiple of 16; values that would overflow are only masked.
int roundUp16(int value)
{
    if (value >= 2147483632)
        return value & ~15;
    return (value + 15) & ~15;
}
} // namespace

VideoScaler::~VideoScaler()
{
    reset();
}

void VideoScaler::reset()
{
    if (m_context)
        sws_freeContext(m_context);
    m_context = nullptr;
    m_srcWidth = m_srcHeight = m_outWidth = m_outHeight = 0;
    m_srcFormat = m_outFormat = -1;
}

int VideoScaler::outputPixelFormat(VideoOutputFormat wanted, int sourceFormat)
{
    switch (wanted) {
    case VideoOutputFormat::YUV420P: return AV_PIX_FMT_YUV420P;
    case VideoOutputFormat::YUVJ420P: return AV_PIX_FMT_YUVJ420P;
    case VideoOutputFormat::NV12: return AV_PIX_FMT_NV12;
    case VideoOutputFormat::BGRA: return AV_PIX_FMT_BGRA;
    case VideoOutputFormat::Auto: break;
    }
    switch (sourceFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_BGRA: return sourceFormat;
    default: return AV_PIX_FMT_YUV420P;
    }
}

bool VideoScaler::scaledSize(int srcW, int srcH, const VideoOutputParam& param, int& outW, int& outH,
                             bool applyMinimumReduction)
{
    outW = srcW;
    outH = srcH;
    if (param.keepSourceSize || srcW <= 0 || srcH <= 0)
        return false;
    if (param.height <= 0 || param.width <= 0) {
        CLOG_DEBUG(kVideoScalerTag, "needToScale(), invalid width/height param, width={}, height={}", param.width, param.height);
        return false;
    }
    int w = 0;
    int h = 0;
    if (srcH > srcW) {
        const int target = param.maxLength > 0 ? std::min(param.maxLength, srcH) : param.height;
        h = roundUp16(target);
        w = static_cast<int>(static_cast<int64_t>(h) * srcW / srcH);
        if (w % 2)
            ++w;
    } else {
        const int target = param.maxLength > 0 ? std::min(param.maxLength, srcW) : param.width;
        w = roundUp16(target);
        h = static_cast<int>(static_cast<int64_t>(w) * srcH / srcW);
        if (h % 2)
            ++h;
    }
    // A picture that would keep more than half its width is handed on at
    // its own size, on the decoder's planes: the scene graph's bilinear
    // texture filter shrinks it as it draws, where shrinking it here would
    // read the whole picture and write another every frame. At half or
    // less the 2x2 averaging pays (fewer bytes to upload and sample, and a
    // filter that keeps fine detail from aliasing).
    if (applyMinimumReduction && 2 * static_cast<int64_t>(w) > srcW)
        return false;
    outW = w;
    outH = h;
    return true;
}

std::shared_ptr<VideoOutputFrame> VideoScaler::scale(const AVFrame* picture, const VideoOutputParam& param,
                                                     bool mayShare)
{
    if (!picture)
        return {};
    const int outFormat = outputPixelFormat(param.format, picture->format);
    int outW = picture->width;
    int outH = picture->height;
    // A picture converted to another format is written anew anyway: it is
    // shrunk to the wished size in the same pass, however little it shrinks
    // (the half-width rule spares a pass only to a picture kept as decoded).
    scaledSize(picture->width, picture->height, param, outW, outH, outFormat == picture->format);
    return convert(picture, outW, outH, outFormat, param, mayShare);
}

std::shared_ptr<VideoOutputFrame> VideoScaler::copyFull(const AVFrame* picture, const VideoOutputParam& param)
{
    if (!picture)
        return {};
    return convert(picture, picture->width, picture->height, outputPixelFormat(param.format, picture->format), param);
}

#if defined(CORVANE_HALVE_AVX2)
namespace {
// Sums of the byte pairs of 32 bytes of a line, as 16 16-bit values.
__attribute__((target("avx2"))) inline __m256i pairSumsAvx2(const uint8_t* bytes)
{
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), _mm256_set1_epi8(1));
}

// The halving with 32 target pixels a step: each byte pair of a line summed
// by a multiply-add with ones, both lines added, rounded, packed, and the
// packing's lane interleave undone. The same result as the plain halving.
__attribute__((target("avx2"))) void halvePlaneAvx2(const uint8_t* source, int sourceStride, uint8_t* target,
                                                      int targetStride, int width, int height)
{
    const __m256i two = _mm256_set1_epi16(2);
    for (int y = 0; y < height; ++y) {
        const uint8_t* top = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
        const uint8_t* bottom = top + sourceStride;
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        int x = 0;
        for (; x + 32 <= width; x += 32) {
            const __m256i first = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(pairSumsAvx2(top + 2 * x), pairSumsAvx2(bottom + 2 * x)), two), 2);
            const __m256i second = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(pairSumsAvx2(top + 2 * x + 32), pairSumsAvx2(bottom + 2 * x + 32)),
                                 two),
                2);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x),
                                _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8));
        }
        for (; x < width; ++x)
            row[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
    }
}

// The quartering with 32 target pixels a step: each line's byte pairs
// summed by a multiply-add with ones, the four lines added, the pair sums'
// neighbours added (the 4x4 sums, in lane order), rounded, packed, and the
// lane order undone by one permutation of 32-bit groups. Each 4x4 sum is at
// most 4080, so the 16-bit steps never overflow.
__attribute__((target("avx2"))) void quarterPlaneAvx2(const uint8_t* source, int sourceStride, uint8_t* target,
                                                        int targetStride, int width, int height)
{
    const __m256i eight = _mm256_set1_epi16(8);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int y = 0; y < height; ++y) {
        const uint8_t* lines[4];
        for (int i = 0; i < 4; ++i)
            lines[i] = source + static_cast<ptrdiff_t>(4 * y + i) * sourceStride;
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        int x = 0;
        for (; x + 32 <= width; x += 32) {
            __m256i sums[4];
            for (int part = 0; part < 4; ++part) {
                const int at = 4 * x + 32 * part;
                sums[part] = _mm256_add_epi16(_mm256_add_epi16(pairSumsAvx2(lines[0] + at), pairSumsAvx2(lines[1] + at)),
                                              _mm256_add_epi16(pairSumsAvx2(lines[2] + at), pairSumsAvx2(lines[3] + at)));
            }
            const __m256i first = _mm256_srli_epi16(_mm256_add_epi16(_mm256_hadd_epi16(sums[0], sums[1]), eight), 4);
            const __m256i second = _mm256_srli_epi16(_mm256_add_epi16(_mm256_hadd_epi16(sums[2], sums[3]), eight), 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x),
                                _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), order));
        }
        for (; x < width; ++x) {
            int sum = 8;
            for (const uint8_t* line : lines)
                sum += line[4 * x] + line[4 * x + 1] + line[4 * x + 2] + line[4 * x + 3];
            row[x] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

// Asked once, on first use: the processor model may not be read yet while
// the libraries' static objects are built.
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
} // namespace
#endif

bool VideoScaler::quartersInOnePass()
{
#if defined(CORVANE_HALVE_AVX2)
    return HasAvx2();
#else
    return false;
#endif
}

void VideoScaler::quarterPlane(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                               int height)
{
#if defined(CORVANE_HALVE_AVX2)
    if (width >= 32 && HasAvx2()) {
        quarterPlaneAvx2(source, sourceStride, target, targetStride, width, height);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < width; ++x) {
            int sum = 8;
            for (int i = 0; i < 4; ++i) {
                const uint8_t* line = source + static_cast<ptrdiff_t>(4 * y + i) * sourceStride + 4 * x;
                sum += line[0] + line[1] + line[2] + line[3];
            }
            row[x] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

void VideoScaler::halvePlane(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                             int height)
{
#if defined(CORVANE_HALVE_AVX2)
    // Most of the halving's time is the read of the decoder's picture from
    // memory; wider steps still take about a quarter off on machines that
    // have them.
    if (width >= 32 && HasAvx2()) {
        halvePlaneAvx2(source, sourceStride, target, targetStride, width, height);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* top = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
        const uint8_t* bottom = top + sourceStride;
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        int x = 0;
#if defined(__SSE2__)
        // 16 target pixels from 32 source bytes of each line: the even and
        // odd bytes of both lines summed as 16-bit values, rounded, packed.
        const __m128i evenBytes = _mm_set1_epi16(0x00ff);
        const __m128i two = _mm_set1_epi16(2);
        for (; x + 16 <= width; x += 16) {
            const auto pairSums = [&](const uint8_t* line) {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 2 * x));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 2 * x + 16));
                return std::make_pair(_mm_add_epi16(_mm_and_si128(low, evenBytes), _mm_srli_epi16(low, 8)),
                                      _mm_add_epi16(_mm_and_si128(high, evenBytes), _mm_srli_epi16(high, 8)));
            };
            const auto upper = pairSums(top);
            const auto lower = pairSums(bottom);
            const __m128i first = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upper.first, lower.first), two), 2);
            const __m128i second = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upper.second, lower.second), two), 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(first, second));
        }
#endif
        for (; x < width; ++x)
            row[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
    }
}

std::shared_ptr<VideoOutputFrame> VideoScaler::convert(const AVFrame* picture, int outW, int outH, int outFormat,
                                                       const VideoOutputParam& param, bool mayShare)
{
    if (mayShare && outW == picture->width && outH == picture->height && outFormat == picture->format) {
        if (auto shared = VideoOutputFrame::share(picture))
            return shared;
    }
    // The picture the steps below work on: the decoder's, or a halved copy.
    const uint8_t* data[4] = {picture->data[0], picture->data[1], picture->data[2], picture->data[3]};
    int lines[4] = {picture->linesize[0], picture->linesize[1], picture->linesize[2], picture->linesize[3]};
    int width = picture->width;
    int height = picture->height;
    const int format = picture->format;
    const bool halvable = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    // Sides that are multiples of 4 keep the chroma planes exactly half the
    // luma plane after the halving (of 8, after the quartering). Where a
    // picture is to shrink to a quarter of its sides or less, and the
    // processor has the wide steps, one pass averages each 4x4 block: the
    // decoder's picture is read once and no halved copy is written and read
    // again (most of the shrinking's time is memory traffic).
    const bool quarters = quartersInOnePass();
    for (int step = 0; halvable && width % 4 == 0 && height % 4 == 0 && outW * 2 <= width && outH * 2 <= height;
         ++step) {
        const int factor = quarters && width % 8 == 0 && height % 8 == 0 && outW * 4 <= width && outH * 4 <= height
                               ? 4
                               : 2;
        const int halfWidth = width / factor;
        const int halfHeight = height / factor;
        std::shared_ptr<VideoOutputFrame> out;
        uint8_t* planes[4] = {};
        int halfLines[4] = {};
        if (halfWidth == outW && halfHeight == outH && outFormat == format) {
            out = VideoOutputFrame::allocate(outW, outH, outFormat);
            if (!out)
                return {};
            std::copy(std::begin(out->planes), std::end(out->planes), planes);
            std::copy(std::begin(out->lineSizes), std::end(out->lineSizes), halfLines);
        } else {
            auto& buffer = m_halved[step % 2];
            const auto pixelFormat = static_cast<AVPixelFormat>(format);
            buffer.resize(static_cast<size_t>(av_image_get_buffer_size(pixelFormat, halfWidth, halfHeight, 1)));
            av_image_fill_arrays(planes, halfLines, buffer.data(), pixelFormat, halfWidth, halfHeight, 1);
        }
        for (int p = 0; p < 3; ++p) {
            const int shift = p == 0 ? 0 : 1;
            if (factor == 4)
                quarterPlane(data[p], lines[p], planes[p], halfLines[p], halfWidth >> shift, halfHeight >> shift);
            else
                halvePlane(data[p], lines[p], planes[p], halfLines[p], halfWidth >> shift, halfHeight >> shift);
            data[p] = planes[p];
            lines[p] = halfLines[p];
        }
        width = halfWidth;
        height = halfHeight;
        if (out)
            return out;
    }

    const bool resize = outW != width || outH != height;
    const bool formatChanges = format != outFormat;
    if (resize || formatChanges) {
        if (!m_context || m_srcWidth != width || m_srcHeight != height || m_srcFormat != format || m_outWidth != outW
            || m_outHeight != outH || m_outFormat != outFormat) {
            CLOG_DEBUG(kVideoScalerTag,
                       "Reset Scale context:: srcFormat={}, outFormat={}, src={}x{}, outSize={}x{}, outParam={}x{}, "
                       "scaleOpt={}",
                       formatName(format), formatName(outFormat), width, height, outW, outH, param.width,
                       param.height, SWS_BILINEAR);
            reset();
            m_context = sws_getContext(width, height, static_cast<AVPixelFormat>(format), outW, outH,
                                       static_cast<AVPixelFormat>(outFormat), SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!m_context) {
                CLOG_WARN(kVideoScalerTag, "sws_getContext() failed, source={}x{}, sourceFormat={}, out={}x{}, outFormat={}",
                          width, height, formatName(format), outW, outH, formatName(outFormat));
                return {};
            }
            m_srcWidth = width;
            m_srcHeight = height;
            m_srcFormat = format;
            m_outWidth = outW;
            m_outHeight = outH;
            m_outFormat = outFormat;
        }
    }
    auto out = VideoOutputFrame::allocate(outW, outH, outFormat);
    if (!out)
        return {}; // no memory: drop the picture rather than scale into null planes
    if (resize || formatChanges)
        sws_scale(m_context, data, lines, 0, height, out->planes, out->lineSizes);
    else
        av_image_copy(out->planes, out->lineSizes, data, lines, static_cast<AVPixelFormat>(outFormat), outW, outH);
    return out;
}

} // namespace Corvane::Media
