#pragma once

namespace Corvane::Media {

enum class VideoOutputFormat : int { Auto = 0, YUV420P = 1, YUVJ420P = 2, NV12 = 3, BGRA = 4 };

// What a decoder's owner wants its pictures to look like.
struct VideoOutputParam
{
    bool keepSourceSize = false;
    int width = 0;
    int height = 0;
    int maxLength = 0; // when set, bounds the longer side instead of width/height
    VideoOutputFormat format = VideoOutputFormat::Auto;
};

} // namespace Corvane::Media
