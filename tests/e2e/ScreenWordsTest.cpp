// Which shown texts the scenarios' look for keys takes for a lookup key.

#include "ScreenWords.h"

#include <gtest/gtest.h>

#include <QString>

namespace CorvaneTest {
namespace {

TEST(ScreenWords, KeysAreToldFromWords)
{
    const std::pair<const char*, bool> cases[] = {
        // keys seen on screen
        {"moveTo", true},
        {"exportVideo", true},
        {"markSelectionStart\u2026", true},
        {"markSelectionEnd...", true},
        {"AlertAlarm", true},
        {"UpdateFail", true},
        {"SystemEvent.HDDFull", true},
        {"SystemEvent.CoreService.DeviceDisconnectedByService.Message", true},
        {"BookmarkCategory.Time", true},
        {"id_ :", true},
        {"  newWebpage  ", true},
        // words, names and values
        {"Move to", false},
        {"Export video", false},
        {"Mark selection start\u2026", false},
        {"ID :", false},
        {"Disconnected", false},
        {"HDD (1)", false},
        {"H.264", false},
        {"IPv4", false},
        {"example.org", false},
        {"viewer.log", false},
        {"192.168.0.10", false},
        {"admin", false},
        {"NVR", false},
        {"", false},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(LooksLikeKey(QString::fromUtf8(text)), key) << text;
}

} // namespace
} // namespace CorvaneTest
