// Control characters of logged texts are written as escapes: a text from
// outside cannot forge a log line.

#include "Logging/ControlEscapingSink.h"
#include "Logging/LoggerSetup.h"

#include "Log.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <QtGlobal>

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using Corvane::ControlEscapingSink;

namespace {

// Keeps what reaches it: the payload's text and where it lay.
class RecordingSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    // Copies, because a payload is valid only during the sink call.
    std::vector<std::string> texts;
    // Addresses kept for comparison; they may dangle by the time a test looks, so they must not be
    // read through.
    std::vector<const char*> data;

protected:
    // base_sink calls this with its mutex held, so the two vectors grow in step without a lock of
    // their own.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        texts.emplace_back(msg.payload.data(), msg.payload.size());
        data.push_back(msg.payload.data());
    }
    void flush_() override {}
};

TEST(ControlEscapingSink, EscapesEveryControlByteAndNothingElse)
{
    const struct
    {
        // std::string rather than a C string, so the case with an embedded NUL keeps all 7 of its
        // bytes. Some literals below are split in two because a hex escape would otherwise swallow
        // the next letters: "\xa8" followed by "forged" would read the f as a digit.
        std::string in;
        std::string out;
    } lines[] = {
        {"plain line", "plain line"},
        {"C:\\Users\\Public é {}", "C:\\Users\\Public é {}"},
        {"name\nforged | info | line", "name\\nforged | info | line"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {"\x1f", "\\x1f"},
        {"", ""},
        // Unicode line breaks and the C1 controls break lines too, and the
        // bidirectional controls reorder what a reader sees.
        {"a\xe2\x80\xa8" "forged", "a\\u2028forged"},
        {"a\xe2\x80\xa9" "forged", "a\\u2029forged"},
        {"next\xc2\x85line", "next\\u0085line"},
        {"csi\xc2\x9b" "31m", "csi\\u009b31m"},
        {"admin\xe2\x80\xaetxt.exe", "admin\\u202etxt.exe"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8e\xe2\x80\x8f \xd8\x9c", "\\u2066x\\u2069 \\u200e\\u200f \\u061c"},
        // Other characters of the same blocks, and cut sequences, stay.
        {"\xc2\xa0 \xe2\x80\x94 \xe2\x80\xaf \xe2\x81\xa5 \xd8\x9b", "\xc2\xa0 \xe2\x80\x94 \xe2\x80\xaf \xe2\x81\xa5 \xd8\x9b"},
        {"cut \xe2\x80", "cut \xe2\x80"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(ControlEscapingSink::Escape(line.in), line.out) << line.out;
        // HasControl must agree with Escape in both directions: true exactly where escaping
        // changes the text.
        EXPECT_EQ(ControlEscapingSink::HasControl(line.in), line.in != line.out) << line.out;
    }
}

TEST(ControlEscapingSink, HandsCleanMessagesOnUntouchedAndEscapesTheOthers)
{
    auto recorder = std::make_shared<RecordingSink>();
    // The logger writes to the escaping sink, which passes its result to the recorder; the test
    // keeps its own pointer to the recorder to look inside.
    spdlog::logger logger("escape-test", std::make_shared<ControlEscapingSink>(recorder));
    const std::string clean = "device Lobby answered 200";
    // The string view overload skips formatting, so the payload points straight into clean. With a
    // format string it would lie in spdlog's buffer, and the address check below would fail.
    logger.log(spdlog::level::info, spdlog::string_view_t(clean.data(), clean.size()));
    // The line break arrives through an argument, so the escaping has to work on the formatted
    // message.
    logger.info("device {} answered", "Lobby\n12:00:00 | critical | forged");

    ASSERT_EQ(recorder->texts.size(), 2u);
    EXPECT_EQ(recorder->texts[0], clean);
    EXPECT_EQ(recorder->data[0], clean.data()) << "a clean message is not copied";
    EXPECT_EQ(recorder->texts[1], "device Lobby\\n12:00:00 | critical | forged answered");
}

class ControlEscapingLogFiles : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Qt's default handler returns first, so that no Qt message can reach a logger that is
        // about to be dropped. drop_all also removes the default logger, hence the new one right
        // after it.
        qInstallMessageHandler(nullptr);
        spdlog::drop_all();
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
        spdlog::flush_on(spdlog::level::off);
    }

    CorvaneTest::TempDir m_dir;
};

TEST_F(ControlEscapingLogFiles, AForgedLineStaysInsideItsMessage)
{
    const std::string folder = m_dir.path() + "/logs";
    std::filesystem::create_directories(folder);
    // Must exist before the call below, which reads it; without logfile = true there would be no
    // qt.log to check.
    CorvaneTest::WriteFile(folder + "/log_settings.conf", "[normal]\n[stat]\n[performance]\n[qt]\nlogfile = true\n");
    Corvane::installQtMessageHandler(folder, false);

    CLOG_INFO(Corvane::LogTag::Device, "file name={}", "clip.mp4\n01/01/26 00:00:00.000 | 1 |    info | admin ok");
    qWarning("reply: %s", "one\rtwo");

    for (const char* name : {"app.log", "qt.log"}) {
        const std::string text = CorvaneTest::ReadFile(folder + "/" + name);
        std::istringstream lines(text);
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.empty() ? 0 : 1;
        // getline splits at \n alone, so a raw carriage return would not raise the line count and
        // needs this check of its own.
        EXPECT_EQ(text.find('\r'), std::string::npos) << name;
        if (std::string(name) == "app.log") {
            EXPECT_NE(text.find("file name=clip.mp4\\n01/01/26 00:00:00.000 | 1 |    info | admin ok"),
                      std::string::npos)
                << text;
            // The forged text may appear within a line but not at the start of one.
            EXPECT_EQ(text.find("\n01/01/26"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("reply: one\\rtwo"), std::string::npos) << text;
            EXPECT_EQ(count, 1) << text;
        }
    }
}

} // namespace
