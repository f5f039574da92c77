#include "Controller/ControllerKpd4100.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::Media {
namespace {

using Action = ControllerKpd4100::ControllerButtonAction;

// A report with each axis at (low, high) and the two button bytes.
ControllerReport Report(int panLow, int panHigh, int tiltLow, int tiltHigh, int zoomLow, int zoomHigh, int a = 0,
                        int b = 0)
{
    ControllerReport report{};
    report[0] = std::uint8_t(panLow);
    report[1] = std::uint8_t(panHigh);
    report[2] = std::uint8_t(tiltLow);
    report[3] = std::uint8_t(tiltHigh);
    report[4] = std::uint8_t(zoomLow);
    report[5] = std::uint8_t(zoomHigh);
    report[6] = std::uint8_t(a);
    report[7] = std::uint8_t(b);
    return report;
}

ControllerReport Centred(int a = 0, int b = 0) { return Report(255, 1, 255, 1, 255, 1, a, b); }

struct AxesCase
{
    const char* name;
    ControllerReport report;
    int pan, tilt, zoom;
};

TEST(ControllerKpd4100, AxesOfOneReport)
{
    const std::vector<AxesCase> cases = {
        {"centred", Centred(), 0, 0, 0},
        {"pan 1023 (low 255, high 3)", Report(255, 3, 255, 1, 255, 1), 50, 0, 0},
        {"pan 0", Report(0, 0, 255, 1, 255, 1), -50, 0, 0},
        {"zoom 1023", Report(255, 1, 255, 1, 255, 3), 0, 0, 100},
        {"zoom 0", Report(255, 1, 255, 1, 0, 0), 0, 0, -100},
        // Tilt is negated: a position above the centre tilts down.
        {"tilt 1023", Report(255, 1, 255, 3, 255, 1), 0, -50, 0},
        {"tilt 0", Report(255, 1, 0, 0, 255, 1), 0, 50, 0},
        // raw 51 gives 5: the dead zone needs more than 5.
        {"pan value 5", Report(51, 2, 255, 1, 255, 1), 0, 0, 0},
        // raw 61 gives 5.98, truncated to 5: still nothing.
        {"pan value 5.98", Report(61, 2, 255, 1, 255, 1), 0, 0, 0},
        // raw 62 gives 6.
        {"pan value 6", Report(62, 2, 255, 1, 255, 1), 6, 0, 0},
        // raw -51 gives -5; the truncation is towards zero.
        {"pan value -5", Report(204, 1, 255, 1, 255, 1), 0, 0, 0},
        {"pan value -6", Report(193, 1, 255, 1, 255, 1), -6, 0, 0},
        // zoom raw 31 gives 3, doubled 6: above the dead zone.
        {"zoom 3 doubled", Report(255, 1, 255, 1, 31, 2), 0, 0, 6},
        // zoom raw 21 gives 2, doubled 4: inside.
        {"zoom 2 doubled", Report(255, 1, 255, 1, 21, 2), 0, 0, 0},
    };
    for (const AxesCase& c : cases) {
        ControllerKpd4100 decoder;
        decoder.parseReport(c.report);
        EXPECT_EQ(decoder.pan(), c.pan) << c.name;
        EXPECT_EQ(decoder.tilt(), c.tilt) << c.name;
        EXPECT_EQ(decoder.zoom(), c.zoom) << c.name;
        EXPECT_EQ(decoder.axesChanged(), c.pan != 0 || c.tilt != 0 || c.zoom != 0) << c.name;
    }
}

TEST(ControllerKpd4100, OneAllZeroReportFollowsAMovement)
{
    ControllerKpd4100 decoder;
    struct Step
    {
        ControllerReport report;
        bool changed;
    };
    const std::vector<Step> steps = {
        {Centred(), false},
        {Report(255, 3, 255, 1, 255, 1), true},
        {Report(255, 3, 255, 1, 255, 1), true},
        {Centred(), true}, // the stop
        {Centred(), false},
        {Centred(), false},
    };
    int i = 0;
    for (const Step& step : steps) {
        decoder.parseReport(step.report);
        EXPECT_EQ(decoder.axesChanged(), step.changed) << "step " << i++;
    }
}

struct ButtonCase
{
    const char* name;
    ControllerModel::ControllerMode mode;
    int a, b;
    bool changed;
    Action action; // from None before the report
};

TEST(ControllerKpd4100, ButtonsOfOneReport)
{
    const auto S = ControllerModel::ScreenMode;
    const auto P = ControllerModel::PtzMode;
    const std::vector<ButtonCase> cases = {
        {"nothing", S, 0, 0, false, ControllerKpd4100::None},
        {"screen A 0x01", S, 0x01, 0, true, ControllerKpd4100::MoveLayoutTab1},
        {"screen A 0x02", S, 0x02, 0, true, ControllerKpd4100::MoveLayoutTab2},
        {"screen A 0x04", S, 0x04, 0, true, ControllerKpd4100::MoveLayoutTab3},
        {"screen A 0x08", S, 0x08, 0, true, ControllerKpd4100::MoveLayoutTab4},
        {"screen A 0x10", S, 0x10, 0, true, ControllerKpd4100::MoveLayoutTab5},
        {"screen A 0x20", S, 0x20, 0, true, ControllerKpd4100::MoveLayoutTab6},
        {"screen A 0x40", S, 0x40, 0, true, ControllerKpd4100::MoveLayoutTab7},
        {"screen A 0x80", S, 0x80, 0, true, ControllerKpd4100::MoveLayoutTab8},
        {"ptz A 0x01", P, 0x01, 0, true, ControllerKpd4100::DoPreset1},
        {"ptz A 0x02", P, 0x02, 0, true, ControllerKpd4100::DoPreset2},
        {"ptz A 0x04", P, 0x04, 0, true, ControllerKpd4100::DoPreset3},
        {"ptz A 0x08", P, 0x08, 0, true, ControllerKpd4100::DoPreset4},
        {"ptz A 0x10", P, 0x10, 0, true, ControllerKpd4100::DoPreset5},
        {"ptz A 0x20", P, 0x20, 0, true, ControllerKpd4100::DoPreset6},
        {"ptz A 0x40", P, 0x40, 0, true, ControllerKpd4100::DoPreset7},
        {"ptz A 0x80", P, 0x80, 0, true, ControllerKpd4100::DoPreset8},
        {"screen B 0x01", S, 0, 0x01, true, ControllerKpd4100::SetPtzMode},
        {"screen B 0x02", S, 0, 0x02, true, ControllerKpd4100::SetScreenMode},
        {"screen B 0x04", S, 0, 0x04, true, ControllerKpd4100::MoveLeftWindow},
        {"screen B 0x08", S, 0, 0x08, true, ControllerKpd4100::MoveRightWindow},
        {"ptz B 0x01", P, 0, 0x01, true, ControllerKpd4100::SetPtzMode},
        {"ptz B 0x02", P, 0, 0x02, true, ControllerKpd4100::SetScreenMode},
        {"ptz B 0x04", P, 0, 0x04, true, ControllerKpd4100::SwitchSingleChannelMode},
        {"ptz B 0x08", P, 0, 0x08, true, ControllerKpd4100::SwitchMultiChannelMode},
        // Several bits or an unused bit: changed, the action stays.
        {"screen A two bits", S, 0x03, 0, true, ControllerKpd4100::None},
        {"screen B 0x10", S, 0, 0x10, true, ControllerKpd4100::None},
        {"ptz B two bits", P, 0, 0x05, true, ControllerKpd4100::None},
        // Byte 7 is read after byte 6 and wins.
        {"A 0x01 and B 0x01", S, 0x01, 0x01, true, ControllerKpd4100::SetPtzMode},
        {"ptz A 0x02 and B 0x08", P, 0x02, 0x08, true, ControllerKpd4100::SwitchMultiChannelMode},
        // An unused byte-7 value leaves byte 6's action.
        {"A 0x04 and B 0x20", S, 0x04, 0x20, true, ControllerKpd4100::MoveLayoutTab3},
    };
    for (const ButtonCase& c : cases) {
        ControllerKpd4100 decoder;
        decoder.setMode(c.mode);
        decoder.parseReport(Centred(c.a, c.b));
        EXPECT_EQ(decoder.buttonChanged(), c.changed) << c.name;
        EXPECT_EQ(decoder.action(), c.action) << c.name;
    }
}

TEST(ControllerKpd4100, ActionIsKeptBetweenReports)
{
    ControllerKpd4100 decoder;
    decoder.parseReport(Centred(0x04));
    ASSERT_EQ(decoder.action(), ControllerKpd4100::MoveLayoutTab3);
    // No buttons: not changed, the last action stays.
    decoder.parseReport(Centred());
    EXPECT_FALSE(decoder.buttonChanged());
    EXPECT_EQ(decoder.action(), ControllerKpd4100::MoveLayoutTab3);
    // Two bits: changed, and the previous action goes out again.
    decoder.parseReport(Centred(0x81));
    EXPECT_TRUE(decoder.buttonChanged());
    EXPECT_EQ(decoder.action(), ControllerKpd4100::MoveLayoutTab3);
}

// A transfer that delivered fewer bytes than the decoding reads is not a
// report: the missing bytes would read as axes at their ends. The decoder
// state (the pan of a movement in progress) stays as it was.
TEST(ControllerKpd4100, ReceivedBytesShorterThanAReportAreNotDecoded)
{
    struct Case
    {
        std::size_t length;
        bool decoded;
    };
    const std::vector<Case> cases = {{0, false}, {1, false}, {2, false}, {6, false}, {7, false},
                                     {8, true},  {9, true},  {32, true}, {64, true}};
    // Pan pushed right, tilt and zoom centred, a button; what follows the
    // first 8 bytes does not matter.
    std::vector<std::uint8_t> bytes(64, 0xEE);
    const ControllerReport report = Report(255, 3, 255, 1, 255, 1, 0x01);
    std::copy(report.begin(), report.begin() + 8, bytes.begin());
    for (const Case& c : cases) {
        ControllerKpd4100 decoder;
        decoder.parseReport(Report(0, 0, 255, 1, 255, 1)); // pan -50 in progress
        ASSERT_EQ(decoder.pan(), -50);
        EXPECT_EQ(decoder.parseReport(bytes.data(), c.length), c.decoded) << c.length;
        EXPECT_EQ(decoder.pan(), c.decoded ? 50 : -50) << c.length;
        EXPECT_EQ(decoder.tilt(), 0) << c.length;
        EXPECT_EQ(decoder.zoom(), 0) << c.length;
        EXPECT_EQ(decoder.action(), c.decoded ? ControllerKpd4100::MoveLayoutTab1 : ControllerKpd4100::None)
            << c.length;
    }
    ControllerKpd4100 decoder;
    EXPECT_FALSE(decoder.parseReport(nullptr, 32));
}

TEST(ControllerModel, BaseDecodesNothing)
{
    ControllerModel model;
    model.parseReport(Centred(0x01, 0x01)); // no effect, no crash
    EXPECT_EQ(ControllerModel::ScreenMode, 0);
    EXPECT_EQ(ControllerModel::PtzMode, 1);
}

} // namespace
} // namespace Corvane::Media
