#pragma once
// Reading the clock archive (DevicePeers::startClockArchive) off the wall:
// every picture of its recordings is one colour that names its second of
// the hour (tests/peers/clock_clip.py), so a grab of the window tells which
// recorded moment each tile shows. Also the recorder's side: the PLAY and
// PAUSE requests its RTSP emulator logged ("CONTROL ..." lines).

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneTest {

class HookClient;

// The second of the hour a clock picture shows, -1 when the colour is not
// one of the clip's.
int ClockSecond(const QColor& c);
// Seconds between two seconds of the hour, the short way round.
int HourDistance(int a, int b);
int SecondOfHour(std::int64_t ms);

// The second of the hour tile `index` shows in a grab of the window (read
// at the tile's centre), -1 when unreadable.
int TileSecond(HookClient& hook, const QImage& image, int index);

// One PLAY or PAUSE as the recorder received it.
struct RecorderControl
{
    std::string method; // "PLAY" or "PAUSE"
    int connection = 0;
    int cseq = 0;
    std::string url;
    std::string range; // "-" when none
    std::string scale; // "-" when none
    // The start of a "clock=" range, ms since the epoch (0: none).
    std::int64_t rangeStartMs() const;
    // The "Scale" as a number (1 when none, as the recorder takes it).
    double scaleValue() const;
};
std::vector<RecorderControl> RecorderControls(const std::string& rtspLog);

} // namespace CorvaneTest
