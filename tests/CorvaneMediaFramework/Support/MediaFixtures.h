#pragma once

#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace CorvaneMediaTest {

// Generates a fixture with the ffmpeg tool (once per process and name) and
// returns its path; empty when ffmpeg failed.
std::string Fixture(const std::string& name, const std::string& ffmpegArguments);
// A 2 s H.264 QuickTime file (`name` ends in ".mov") with a binary data
// track holding `payload` as one packet at time 0: till text as a recorder
// stores it with its video. Empty when ffmpeg failed.
std::string DataTrackFixture(const std::string& name, const std::string& payload);

// The packets of a file's first video stream as source frames (codec, size,
// key flag, pts in ms).
std::vector<std::shared_ptr<Corvane::Media::VideoSourceFrame>> VideoPackets(const std::string& path);
// The packets of a file's first audio stream.
std::vector<std::shared_ptr<Corvane::Media::AudioSourceFrame>> AudioPackets(const std::string& path, int audioCodec);

// The MD5 column of `ffmpeg -f framemd5` for the file's video.
std::vector<std::string> FrameMd5(const std::string& path);
std::string Md5Hex(const uint8_t* data, size_t size);

} // namespace CorvaneMediaTest
