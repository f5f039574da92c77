// The event-status stream of HttpSession against the emulator's
// multipart/x-mixed-replace reply.

#include "HttpPeers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace CorvaneTest;
using namespace CorvaneTest::Http;
using Corvane::Device::HttpResponse;

namespace {

struct StreamCase {
    bool tls;
    const char* host;
    bool json;
};

// A colon marks an IPv6 address, which needs brackets next to a port: "::1" becomes "[::1]". The
// emulator is given the bare form.
std::string SessionHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Sequence numbers in delivery order; every JSON delivery must be one whole
// document.
std::vector<int> SeqNumbers(const std::vector<std::pair<int, HttpResponse>>& all, bool json, std::size_t* bytes)
{
    // The byte count behind the pointer is only added to, so the caller has to start it at 0.
    std::vector<int> seq;
    // getline removes the "\n" but leaves the "\r", so the pattern asks for it. Other lines of a
    // part, such as padding, do not match and are passed over.
    static const std::regex line("^Seq=(\\d+)\r$");
    for (const auto& [id, r] : all) {
        // A delivery without hasMore closes the request. Its body is not part of the stream and
        // must not count towards the bytes or the numbers.
        if (!r.hasMore)
            continue;
        *bytes += r.body.size();
        if (json) {
            EXPECT_EQ(r.contentType, "application/json");
            QJsonParseError error;
            const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.body), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << r.body.substr(0, 80);
            seq.push_back(doc.object()["Seq"].toInt());
            continue;
        }
        EXPECT_EQ(r.contentType, "text/plain");
        EXPECT_EQ(r.body.substr(r.body.size() - 2), "\r\n") << "lines are never cut";
        // A text delivery may hold more than one line, so each is searched for a number. A JSON
        // delivery yields exactly one.
        std::istringstream in(r.body);
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_match(text, m, line))
                seq.push_back(std::stoi(m[1]));
        }
    }
    return seq;
}

class EventStreamTest : public ::testing::TestWithParam<StreamCase>
{
};

} // namespace

TEST_P(EventStreamTest, LongStreamSplitAtRandomPositionsArrivesWholeAndInOrderPastTheBodyCap)
{
    const auto& p = GetParam();
    // 1200 parts with 7500 bytes of padding each come to about 9,000,000 bytes, just over the
    // 8,388,608 of the 8 MiB cap checked below. Lowering either number can leave the stream under
    // the cap.
    constexpr int Parts = 1200;
    Emulator emulator({"--event-parts", std::to_string(Parts), "--event-pad", "7500", "--event-split", "random",
                       "--event-end", "end", "--event-chunked", "--event-seed", "42"},
                      p.tls, p.host);
    SessionRig rig(SessionHost(p.host), emulator.port(), p.tls);
    Deliveries d;
    rig.session->requestEventStatus(p.json, true, d.callback(), 10);
    ASSERT_TRUE(d.waitFinal(1, std::chrono::seconds(60)));
    const auto all = d.all();
    const auto& last = all.back().second;
    ASSERT_FALSE(last.isFailed) << last.errorCode.message();
    EXPECT_EQ(last.body, "Status=EndResponse\r\n");
    std::size_t bytes = 0;
    const auto seq = SeqNumbers(all, p.json, &bytes);
    // The count is checked first, which keeps the index in the loop in range. Together with the
    // loop it rules out lost, repeated and swapped parts.
    ASSERT_EQ(seq.size(), static_cast<std::size_t>(Parts));
    for (int i = 0; i < Parts; ++i)
        ASSERT_EQ(seq[i], i);
    EXPECT_GT(bytes, 8u * 1024 * 1024) << "the stream outlives the 8 MiB reply cap";
    const auto request = emulator.requestsTo("/vlk-cgi/eventstatus.cgi").back();
    // The whole target is compared, so the order of the parameters counts. SchemaBased is added
    // only when JSON is asked for.
    EXPECT_EQ(request["target"].toString().toStdString(),
              std::string("/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff&IncludeTimestamp=True")
                  + (p.json ? "&SchemaBased=True" : ""));
}

// The five rows cover TLS and plain, IPv4 and IPv6, text and JSON, though not every combination of
// them.
INSTANTIATE_TEST_SUITE_P(Streams, EventStreamTest,
                         ::testing::Values(StreamCase{false, "127.0.0.1", false}, StreamCase{false, "127.0.0.1", true},
                                           StreamCase{true, "127.0.0.1", false}, StreamCase{true, "::1", true},
                                           StreamCase{false, "::1", false}),
                         [](const auto& info) {
                             // gtest wants unique names made of letters and digits, so the address
                             // is turned into V4 or V6: the fourth row becomes HttpsV6Json. The
                             // host is made a std::string so that its text is compared and not its
                             // pointer.
                             return std::string(info.param.tls ? "Https" : "Http")
                                 + (std::string(info.param.host) == "::1" ? "V6" : "V4")
                                 + (info.param.json ? "Json" : "Text");
                         });

TEST(EventStreamEndings, SilentHalfOpenStreamIsDetectedByTheIdleExpiry)
{
    // After two parts the emulator falls silent without ending the stream, so only the session's
    // own idle timer can finish the request.
    Emulator emulator({"--event-parts", "2", "--event-end", "keep"});
    Corvane::Device::HttpSessionSettings settings;
    // 400 ms keeps the test short and lies far below the 5 seconds waited for the final delivery,
    // so a slow machine has room.
    settings.eventStreamIdleTimeout = std::chrono::milliseconds(400);
    SessionRig rig("127.0.0.1", emulator.port(), false, settings);
    Deliveries d;
    rig.session->requestEventStatus(false, true, d.callback(), 10);
    ASSERT_TRUE(d.waitFinal(1, std::chrono::seconds(5)));
    const auto all = d.all();
    // The last delivery is the failure, so at least one more must have come before it: the data
    // received ahead of the silence still reaches the caller.
    EXPECT_GE(all.size(), 2u);
    EXPECT_TRUE(all.back().second.isFailed);
    EXPECT_EQ(all.back().second.errorCode, boost::beast::error::timeout);
}

TEST(EventStreamEndings, RepliesOfOtherShapes)
{
    // An empty error or an empty lastBody means that the row does not check that value.
    struct Case {
        std::vector<std::string> args;
        bool failed;
        boost::system::error_code error;
        std::string lastBody;
    };
    const std::vector<Case> cases = {
        // A plain reply is read whole and delivered once.
        {{"--event-content-type", "text", "--event-parts", "2"}, false, {}, "Seq=0\r\n"},
        {{"--event-content-type", "no-boundary"}, true, boost::beast::http::error::bad_transfer_encoding, ""},
        // Reset: a failure, never "Status=EndResponse".
        {{"--event-parts", "2", "--event-end", "reset"}, true, {}, ""},
        // Boundary with blanks around it; the body delimited by the end of the connection.
        {{"--event-parts", "3", "--event-end", "end", "--event-boundary", " SampleBoundary "}, false, {},
         "Status=EndResponse\r\n"},
        {{"--event-parts", "3", "--event-end", "end", "--event-part-length", "--event-chunked"}, false, {},
         "Status=EndResponse\r\n"},
    };
    for (const auto& c : cases) {
        // The second argument labels the row, so every row needs at least two.
        SCOPED_TRACE(c.args[1]);
        Emulator emulator(c.args);
        SessionRig rig("127.0.0.1", emulator.port(), false);
        Deliveries d;
        rig.session->requestEventStatus(false, false, d.callback(), 5);
        ASSERT_TRUE(d.waitFinal(1, std::chrono::seconds(10)));
        const auto last = d.all().back().second;
        EXPECT_EQ(last.isFailed, c.failed) << last.errorCode.message();
        // An error code is true only when it is set. The reset row leaves it empty and so accepts
        // whichever error the broken connection produces.
        if (c.error) {
            EXPECT_EQ(last.errorCode, c.error);
        }
        if (!c.lastBody.empty()) {
            // Only the beginning is compared, because the plain reply arrives as one body that
            // goes on after "Seq=0".
            EXPECT_EQ(last.body.substr(0, c.lastBody.size()), c.lastBody);
        }
        if (c.failed) {
            EXPECT_NE(last.body, "Status=EndResponse\r\n");
        }
        // Rows that end with the closing status are multipart streams of three parts, so their
        // numbers have to be 0, 1, 2. This shows that a boundary with blanks or a part with a
        // length loses nothing.
        if (!c.failed && c.lastBody == "Status=EndResponse\r\n") {
            std::size_t bytes = 0;
            const auto seq = SeqNumbers(d.all(), false, &bytes);
            EXPECT_EQ(seq, (std::vector<int>{0, 1, 2}));
        }
    }
}
