/*
 * Turns a grab of the wall and an RTSP log into times that tests can compare. A tile goes from
 * hook geometry to a pixel, and from its colour to a second of the hour, with -1 for a failure.
 * The log goes line by line into control records, whose range and scale stay text until a number
 * is asked for.
 */
#include "ClockWall.h"

#include "HookClient.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPoint>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace CorvaneTest {

int ClockSecond(const QColor& c)
{
    const int parities = int(std::lround((c.blue() - 30) / 60.0));
    if (parities < 0 || parities > 3)
        return -1;
    // Red and green hold 15 plus 4 per step, and blue holds the parities that settle a value
    // blurred by less than a step. Red 41 gives 6.5, and with blue 90 (odd minute, even second)
    // that becomes 7. Green 95 gives 20, so the result is 440.
    auto decode = [](int value, int parity) {
        const double x = (value - 15) / 4.0;
        const int low = int(std::floor(x));
        return (low & 1) == parity ? low : low + 1;
    };
    const int minute = decode(c.red(), parities & 1);
    const int second = decode(c.green(), (parities >> 1) & 1);
    if (minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    return minute * 60 + second;
}

int HourDistance(int a, int b)
{
    // Seconds 3590 and 10 differ by 3580, so the way over the full hour, 20, wins.
    const int d = std::abs(a - b) % 3600;
    return std::min(d, 3600 - d);
}

int SecondOfHour(std::int64_t ms)
{
    return int((ms / 1000) % 3600);
}

int TileSecond(HookClient& hook, const QImage& image, int index)
{
    const QJsonObject found = hook.send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}});
    const QJsonObject g = found.value("geometry").toObject();
    const double width = hook.windowProperty("width").toDouble();
    if (width <= 0)
        return -1;
    // Geometry is in window units, the grab in pixels: a 1600 pixel grab of an 800 wide window
    // doubles both coordinates.
    const double scale = image.width() / width;
    const QPoint centre(int((g.value("x").toDouble() + g.value("width").toDouble() / 2) * scale),
                        int((g.value("y").toDouble() + g.value("height").toDouble() / 2) * scale));
    return image.valid(centre) ? ClockSecond(image.pixelColor(centre)) : -1;
}

std::int64_t RecorderControl::rangeStartMs() const
{
    if (range.rfind("clock=", 0) != 0)
        return 0;
    const std::string text = range.substr(6, range.find('-') - 6);
    const QDateTime at = QDateTime::fromString(QString::fromStdString(text).left(15), QStringLiteral("yyyyMMddThhmmss"));
    if (!at.isValid())
        return 0;
    // The text was parsed as local time, so its date and time are taken over unchanged as UTC.
    return QDateTime(at.date(), at.time(), QTimeZone::utc()).toMSecsSinceEpoch();
}

double RecorderControl::scaleValue() const
{
    return scale == "-" ? 1.0 : std::atof(scale.c_str());
}

std::vector<RecorderControl> RecorderControls(const std::string& rtspLog)
{
    std::vector<RecorderControl> controls;
    std::istringstream lines(rtspLog);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CONTROL ", 0) != 0)
            continue;
        std::istringstream words(line.substr(8));
        RecorderControl control;
        words >> control.method;
        for (std::string word; words >> word;) {
            // The first equals sign splits, so "range=clock=..." keeps "clock=" in its value.
            const std::size_t equals = word.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = word.substr(0, equals);
            const std::string value = word.substr(equals + 1);
            if (key == "conn")
                control.connection = std::atoi(value.c_str());
            else if (key == "cseq")
                control.cseq = std::atoi(value.c_str());
            else if (key == "url")
                control.url = value;
            else if (key == "range")
                control.range = value;
            else if (key == "scale")
                control.scale = value;
        }
        controls.push_back(control);
    }
    return controls;
}

} // namespace CorvaneTest
