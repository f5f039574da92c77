// FirmwareFetch against the update server's TLS stand-in: what it takes,
// what it refuses (an unknown CA, a redirect to plain http) and a cancel
// that reports nothing. The page's texts for each end are in
// FirmwareDownloadTest.

#include <FirmwareFetch.h>

#include <TestSupport.h>
#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Corvane::Viewer::FirmwareFetch;
using CorvaneTest::UpdateServerStandIn;
using Outcome = FirmwareFetch::Outcome;

// Turns the event loop until done() holds or ms milliseconds have passed, since queued signals and
// socket events are handled only while events are processed. The result is a last call of done(),
// so a condition met in the final pass still counts. A predicate that stays false makes it a plain
// wait of ms.
bool Pump(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The doubled backslashes leave \r\n as escapes for Python to read, while the single \n ends a
// line of the script itself. The location lands inside a single-quoted Python string, so it must
// hold no quote or backslash.
std::string RedirectScript(const std::string& location)
{
    return "import sys\n"
           "sys.stdout.write('Status: 302 Found\\r\\nLocation: " + location + "\\r\\n\\r\\n')\n";
}

class FirmwareFetchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<UpdateServerStandIn>();
        // 2 MiB and 17 bytes make 2097169 bytes, so a reader working in even blocks has a short
        // last one to handle.
        s_image.resize(2 * 1024 * 1024 + 17);
        // The bytes run 7, 38, 69 and so on and repeat after 256, so a part lost or shifted by
        // anything but a multiple of 256 bytes shows when the file is compared.
        for (std::size_t i = 0; i < s_image.size(); ++i)
            s_image[i] = static_cast<char>(i * 31 + 7);
        s_server->put("FW/NVR/M/fw.img", s_image);
        const std::string plain = "http://127.0.0.1:" + std::to_string(s_server->port()) + "/FW/NVR/M/fw.img";
        s_server->put("FW/NVR/cgi/to-http.img", RedirectScript(plain));
        s_server->put("FW/NVR/cgi/to-https.img", RedirectScript(s_server->baseUrl() + "FW/NVR/M/fw.img"));
    }
    static void TearDownTestSuite() { s_server.reset(); }

    struct End
    {
        Outcome outcome;
        qint64 announced;
        qint64 written;
    };
    // Runs one fetch to its end and returns what finished reported. The result is empty when start
    // refuses, and also when no signal comes within Pump's 20 seconds, so callers assert
    // has_value() before reading it.
    std::optional<End> Fetch(const std::string& path, const std::string& caFile)
    {
        std::optional<End> end;
        QObject::connect(&fetch, &FirmwareFetch::finished,
                         [&](Outcome outcome, qint64 announced, qint64 written) { end = End{outcome, announced, written}; });
        if (!fetch.start(QUrl(QString::fromStdString(s_server->baseUrl() + path)), QString::fromStdString(caFile),
                         QString::fromStdString(file), std::chrono::seconds(10)))
            return std::nullopt;
        Pump([&] { return end.has_value(); });
        // The connected lambda refers to the local end, so the connection must be gone before this
        // returns. It also keeps a second Fetch in the same test from calling the first one's
        // lambda.
        fetch.disconnect();
        return end;
    }

    static std::unique_ptr<UpdateServerStandIn> s_server;
    static std::string s_image;
    CorvaneTest::TempDir dir;
    // Built from dir, so it must stay declared after it. fetch comes last and is therefore
    // destroyed before both.
    std::string file = dir.file("fw.img.part");
    FirmwareFetch fetch;
};
std::unique_ptr<UpdateServerStandIn> FirmwareFetchTest::s_server;
std::string FirmwareFetchTest::s_image;

TEST_F(FirmwareFetchTest, TakesTheWholeFileOwnerOnlyAndFollowsHttpsRedirects)
{
    // Both rounds use the same fetch object and the same target file, so the second also shows
    // that a finished fetch can start again over an existing file.
    for (const char* path : {"FW/NVR/M/fw.img", "FW/NVR/cgi/to-https.img"}) {
        SCOPED_TRACE(path);
        const auto end = Fetch(path, s_server->caFile());
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->outcome, Outcome::Complete);
        EXPECT_EQ(end->announced, static_cast<qint64>(s_image.size()));
        EXPECT_EQ(end->written, static_cast<qint64>(s_image.size()));
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing two images of 2 MiB.
        EXPECT_TRUE(CorvaneTest::ReadFile(file) == s_image);
        struct stat info{};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(fetch.isRunning());
    }
}

TEST_F(FirmwareFetchTest, AnUnknownCaOrARedirectToHttpFails)
{
    struct Case { const char* name; const char* path; bool withCa; };
    const Case cases[] = {
        {"no extra CA", "FW/NVR/M/fw.img", false},
        {"redirect to http", "FW/NVR/cgi/to-http.img", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto end = Fetch(c.path, c.withCa ? s_server->caFile() : std::string());
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->outcome, Outcome::Failed);
        EXPECT_EQ(end->written, 0);
    }
}

TEST_F(FirmwareFetchTest, ACancelStopsAtOnceAndReportsNothing)
{
    s_server->put("FW/NVR/cgi/slow.img", UpdateServerStandIn::SlowScript(5));
    bool reported = false;
    QObject::connect(&fetch, &FirmwareFetch::finished, [&] { reported = true; });
    ASSERT_TRUE(fetch.start(QUrl(QString::fromStdString(s_server->baseUrl() + "FW/NVR/cgi/slow.img")),
                            QString::fromStdString(s_server->caFile()), QString::fromStdString(file),
                            std::chrono::seconds(10)));
    EXPECT_TRUE(fetch.isRunning());
    QElapsedTimer timer;
    timer.start();
    // No event has been processed since start, so no end can have been delivered before the
    // cancel. The timer covers little more than this call, which must return within a second.
    fetch.cancel();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(fetch.isRunning());
    // Gives a signal that was already queued 300 ms to arrive before reported is checked.
    Pump([] { return false; }, 300);
    EXPECT_FALSE(reported);
}

// The folder "missing" is not created here, so the target cannot be opened. start tells this by
// its return value, and nothing is left running.
TEST_F(FirmwareFetchTest, AFileThatCannotBeCreatedStartsNothing)
{
    EXPECT_FALSE(fetch.start(QUrl(QString::fromStdString(s_server->baseUrl() + "FW/NVR/M/fw.img")), QString(),
                             QString::fromStdString(dir.file("missing/fw.img.part")), std::chrono::seconds(10)));
    EXPECT_FALSE(fetch.isRunning());
}

} // namespace
