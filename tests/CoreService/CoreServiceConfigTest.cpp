/*
 * Tests that a settings folder is read into a CoreServiceConfig from coreservice_settings.conf,
 * with defaults filled in by table and by value, and the outcome reported both as a bool and in
 * the log. The Read tests each work in a temporary folder of their own: they write a file or leave
 * it out, call Read, and compare the fields. A LogCapture has to exist before the call whose lines
 * are wanted, because it swaps the process-wide default logger. The remaining checks follow the
 * optional tables onward, into the lookup client's directory host and into StatisticsSettings.
 */
#include "CoreServiceConfig.h"
#include "RemoteAccessSettings.h"
#include "remote/UmbrixDDNS.h"

#include "TestSupport.h"

#include <Statistics/StatisticsSettings.h>

#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <sstream>
#include <string>

using Corvane::Core::CoreServiceConfig;

namespace {

// Captures the default logger's lines ("%v") while the object lives.
class LogCapture
{
public:
    // The old logger is taken in the initializer list, before the body replaces it; taken later,
    // the destructor would put back the capture itself.
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        // The sink keeps a reference to m_stream and does not own it, so the capture logger must
        // not be used once this object is gone.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        // The bare message, without time, level or logger name, lets a test search for exact text,
        // even across two lines.
        sink->set_pattern("%v");
        // A new spdlog logger starts at info level, so debug and trace lines do not reach the
        // stream.
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    // Runs before the members are destroyed, so the default logger stops pointing at m_stream
    // while the stream still exists.
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    // Returns everything since construction, not just the lines of the latest call; a test with
    // two Read calls sees the lines of both.
    std::string text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

// The complete cloud map after a Read that found no usable [cloud] values. Port and switches are
// text here, which is why a port written as an integer in the file is not accepted.
const std::map<std::string, std::string> kDefaultCloud = {
    {"iothuburl", ""},
    {"apiurl", ""},
    {"authurl", ""},
    {"turnurl", ""},
    {"port", "443"},
    {"useSTUN", "true"},
    {"useTURN", "true"},
    {"useNewCloudAPI", "true"},
};

// DottedKeyParts(2) gives ".a.a". The caller puts the first "a" in front, so the finished key has
// one part more than count.
std::string DottedKeyParts(int count)
{
    std::string parts;
    for (int i = 0; i < count; ++i)
        parts += ".a";
    return parts;
}

// These are the values Read leaves behind when the file supplies none, not those of a new object:
// logLevel is 0 here but 8 before the first Read.
void ExpectDefaults(const CoreServiceConfig& config)
{
    EXPECT_EQ(config.cloud, kDefaultCloud);
    EXPECT_EQ(config.logLevel, 0);
    EXPECT_EQ(config.keepAliveTime, 10);
    EXPECT_FALSE(config.allowRelay);
    EXPECT_EQ(config.z4RtspTimeout, 20);
    EXPECT_EQ(config.z4SipTimeout, 20);
}

} // namespace

TEST(CoreServiceConfig, MissingFileIsWrittenWithTheDefaultText)
{
    CorvaneTest::TempDir dir;
    LogCapture log;
    CoreServiceConfig config;
    // Pins the state before Read, so that the defaults checked afterwards can only have been set
    // by Read.
    EXPECT_EQ(config.logLevel, 8);
    EXPECT_TRUE(config.cloud.empty());

    // A missing file counts as success as long as the default text could be written in its place.
    EXPECT_TRUE(config.Read(QString::fromStdString(dir.path())));
    ExpectDefaults(config);
    // Compares the whole file, including comments, blank lines and the spacing around the equals
    // signs, so any change to the default text has to be made here too.
    EXPECT_EQ(CorvaneTest::ReadFile(dir.file("coreservice_settings.conf")),
              "\n"
              "# [cloud] holds the connection information of the cloud account service.\n"
              "# The hosts are empty until this installation is given them; without them the cloud is never asked.\n"
              "# useSTUN = \"true\" allows a direct P2P connection.\n"
              "# useTURN = \"true\" allows a relayed connection.\n"
              "[cloud]\n"
              "iothuburl = \"\"\n"
              "apiurl = \"\"\n"
              "authurl = \"\"\n"
              "turnurl = \"\"\n"
              "port = \"443\"\n"
              "useSTUN = \"true\"\n"
              "useTURN = \"true\"\n"
              "useNewCloudAPI = \"true\"\n"
              "\n"
              "# P2P relay library log level, a sum of bits: None 0, App 1, Fatal 2, Error 4, Debug 8, Warn 16,\n"
              "# Info 32, Print 64, Cmd 128, Sdk 256, Profile 512, eAll 0xffff\n"
              "[easyconnection]\n"
              "loglevel=0\n"
              "\n"
              "[morvaxdeviceclient]\n"
              "keepalivetime=10\n"
              "allowRelay=false\n"
              "z4_rtsp_timeout = 20\n"
              "z4_sip_timeout = 20\n"
              "\n");
    // Searching for both messages as one string also proves that they follow each other directly
    // and in this order.
    EXPECT_NE(log.text().find("CoreService Configuration Path=" + dir.file("coreservice_settings.conf") + "\n"
                              "Writed a defult config.\n"),
              std::string::npos)
        << log.text();

    // The written file reads back completely with the same values.
    CoreServiceConfig again;
    // A new object is used because the first one already holds the defaults and would hide values
    // that were not read.
    EXPECT_TRUE(again.Read(QString::fromStdString(dir.path())));
    ExpectDefaults(again);
    EXPECT_NE(log.text().find("Successfully read a coreservice configuration."), std::string::npos);
}

TEST(CoreServiceConfig, UnwritableFolderKeepsDefaultsInMemory)
{
    CorvaneTest::TempDir dir;
    LogCapture log;
    CoreServiceConfig config;
    // The parent folders do not exist, so the file can be neither read nor created. Read then
    // returns false, yet the object is still filled with usable defaults.
    EXPECT_FALSE(config.Read(QString::fromStdString(dir.path() + "/no/such/folder")));
    ExpectDefaults(config);
    EXPECT_NE(log.text().find("Failed to write a defult config file. Path="), std::string::npos);
    EXPECT_NE(log.text().find("Read a config in a memroy."), std::string::npos);
}

// Runs Read over one file per case, built from three valid table texts that are joined, left out
// or replaced, to show how far a single defect reaches.
TEST(CoreServiceConfig, EachTableIsReadOnItsOwn)
{
    const std::string cloud = "[cloud]\napiurl = \"api.example\"\nport = \"8443\"\n";
    const std::string easy = "[easyconnection]\nloglevel = 32\n";
    const std::string device =
        "[morvaxdeviceclient]\nkeepalivetime = 30\nallowRelay = true\nz4_rtsp_timeout = 5\nz4_sip_timeout = 6\n";
    struct Case
    {
        const char* name;
        std::string content;
        bool result;
        const char* apiurl;
        const char* port;
        int32_t logLevel;
        int64_t keepAliveTime;
        bool allowRelay;
        int32_t z4SipTimeout;
        // Only a part of the log has to match, so a case can give the start of a message and leave
        // out the folder path or byte offset that follows.
        const char* logLine;
    };
    // The apiurl expected wherever the file gives no usable one; it has to agree with the entry in
    // kDefaultCloud.
    const char* kApi = "";
    // A missing table makes Read return false but costs only its own values. A value of the wrong
    // type, or a cloud that is no table, falls back to defaults and still returns true. Text that
    // cannot be parsed drops everything, even valid tables before the error. Worked numbers:
    // 4294967298 is 2^32 + 2, so its low 32 bits give log level 2. In the UTF-8 case "[cloud]"
    // with its line end takes bytes 0 to 7 and "port = '" bytes 8 to 15, which puts the bad byte
    // at 16.
    const Case cases[] = {
        {"complete file", cloud + easy + device, true, "api.example", "8443", 32, 30, true, 6,
         "Successfully read a coreservice configuration."},
        {"port as integer, switch as string", "[cloud]\nport = 8443\n" + easy + device + "[x]\ny = 1\n", true,
         kApi, "443", 32, 30, true, 6, "Successfully read"},
        {"allowRelay as string", cloud + easy + "[morvaxdeviceclient]\nallowRelay = \"true\"\n", true,
         "api.example", "8443", 32, 10, false, 20, "Successfully read"},
        {"wrong types take defaults",
         cloud + "[easyconnection]\nloglevel = \"9\"\n[morvaxdeviceclient]\nkeepalivetime = 1.5\nz4_sip_timeout = true\n",
         true, "api.example", "8443", 0, 10, false, 20, "Successfully read"},
        {"integers keep their low 32 bits",
         cloud + "[easyconnection]\nloglevel = 4294967298\n[morvaxdeviceclient]\nkeepalivetime = -1\n", true,
         "api.example", "8443", 2, -1, false, 20, "Successfully read"},
        {"cloud that is no table", "cloud = 5\n" + easy + device, true, kApi, "443", 32, 30, true, 6,
         "Successfully read"},
        {"syntax error", cloud + easy + device + "[broken\n", false, kApi, "443", 0, 10, false, 20,
         "Failed to read a coreservice_settings.conf. Path="},
        {"not UTF-8 text", "[cloud]\nport = '\xdf'\n" + easy + device, false, kApi, "443", 0, 10, false, 20,
         "Exception=the file is not UTF-8 text (byte 16)"},
        {"missing cloud keeps the other tables", easy + device, false, kApi, "443", 32, 30, true, 6,
         "Failed to read a cloud section in a coreservice_settings.conf."},
        {"missing easyconnection", cloud + device, false, "api.example", "8443", 0, 30, true, 6,
         "Failed to read a easyconnection section in a coreservice_settings.conf."},
        {"missing device table", cloud + easy, false, "api.example", "8443", 32, 10, false, 20,
         "Failed to read a morvaxdeviceclient section in a coreservice_settings.conf."},
        {"empty file", "", false, kApi, "443", 0, 10, false, 20, "Failed to read a cloud section"},
        // Nesting that overflowed the parser's stack is refused before it.
        {"50,000 nested arrays", cloud + easy + device + "x = " + std::string(50000, '['), false, kApi, "443", 0,
         10, false, 20, "Exception=the file nests arrays, tables or keys deeper than 32 levels (byte "},
        {"a key of 25,000 parts", cloud + easy + device + "a" + DottedKeyParts(25000) + " = 1\n", false, kApi, "443",
         0, 10, false, 20, "deeper than 32 levels"},
    };
    // Folder, capture and config are made anew for each case, so neither a value nor a log line of
    // an earlier case can satisfy a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneTest::TempDir dir;
        CorvaneTest::WriteFile(dir.file("coreservice_settings.conf"), c.content);
        LogCapture log;
        CoreServiceConfig config;
        EXPECT_EQ(config.Read(QString::fromStdString(dir.path())), c.result);
        // The size has to be checked before the lookups below, since operator[] would add a
        // missing key and change the count.
        EXPECT_EQ(config.cloud.size(), 8u);
        EXPECT_EQ(config.cloud["apiurl"], c.apiurl);
        EXPECT_EQ(config.cloud["port"], c.port);
        // No case sets useSTUN, so this shows that defaults fill the gaps beside keys that did
        // come from the file.
        EXPECT_EQ(config.cloud["useSTUN"], "true");
        EXPECT_EQ(config.logLevel, c.logLevel);
        EXPECT_EQ(config.keepAliveTime, c.keepAliveTime);
        EXPECT_EQ(config.allowRelay, c.allowRelay);
        EXPECT_EQ(config.z4SipTimeout, c.z4SipTimeout);
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
        // A file that exists is never rewritten, however broken.
        EXPECT_EQ(CorvaneTest::ReadFile(dir.file("coreservice_settings.conf")), c.content);
    }
}

// Reads twice into the same object; the second Read has to replace the port stored by the first.
TEST(CoreServiceConfig, ReadingAgainFollowsTheFile)
{
    CorvaneTest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    LogCapture log;
    CoreServiceConfig config;
    CorvaneTest::WriteFile(dir.file("coreservice_settings.conf"), "[cloud]\nport = \"1000\"\n");
    // The result is not checked: the file has no [easyconnection] or [morvaxdeviceclient] table,
    // which alone makes Read return false.
    config.Read(folder);
    CorvaneTest::WriteFile(dir.file("coreservice_settings.conf"), "[cloud]\nport = \"2000\"\n");
    config.Read(folder);
    EXPECT_EQ(config.cloud["port"], "2000");
}

TEST(CoreServiceConfig, RemoteAccessTableIsOptional)
{
    // The three required tables may be empty; their presence is enough for Read to return true.
    const std::string base = "[cloud]\n[easyconnection]\n[morvaxdeviceclient]\n";
    CorvaneTest::TempDir dir;
    CoreServiceConfig config;
    CorvaneTest::WriteFile(dir.path() + "/" + CoreServiceConfig::FileName, base);
    EXPECT_TRUE(config.Read(QString::fromStdString(dir.path())));
    EXPECT_TRUE(config.remoteAccess.empty());

    // The last value is an integer on purpose: it is left out of the map, not converted to text,
    // and Read still succeeds.
    CorvaneTest::WriteFile(dir.path() + "/" + CoreServiceConfig::FileName,
                           base + "[remoteaccess]\nddnsdirectory = \"dir.example\"\npartnerddns = \"p.example\"\n"
                                  "partnerddnskey = \"00112233445566778899aabbccddeeff\"\npartnerddnsiv = 7\n");
    EXPECT_TRUE(config.Read(QString::fromStdString(dir.path())));
    EXPECT_EQ(config.remoteAccess.at("ddnsdirectory"), "dir.example");
    EXPECT_EQ(config.remoteAccess.at("partnerddns"), "p.example");
    EXPECT_EQ(config.remoteAccess.at("partnerddnskey"), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(config.remoteAccess.count("partnerddnsiv"), 0u) << "not a text";
}

TEST(CoreServiceConfig, RemoteAccessSettingsReachTheLookupClients)
{
    LogCapture log;
    // The partnerddnskey value is exactly 32 characters long but not all hexadecimal, so a check
    // of the length alone would let it through. The partnerddnsiv value is well formed and must
    // cause no complaint.
    Corvane::Core::ApplyRemoteAccessSettings({{"ddnsdirectory", "dir.example"},
                                              {"partnerddns", "p.example"},
                                              {"partnerddnskey", "not-a-key-0123456789abcdef012345"},
                                              {"partnerddnsiv", "0f0e0d0c0b0a09080706050403020100"}});
    EXPECT_EQ(Corvane::Device::UmbrixDDNS::DirectoryHost(), "dir.example");
    EXPECT_NE(log.text().find("[remoteaccess] partnerddnskey is not 32 hexadecimal digits"), std::string::npos);
    // The message may name the setting but must not repeat its value, not even when the value is
    // refused.
    EXPECT_EQ(log.text().find("not-a-key"), std::string::npos) << "a key value was logged";
    EXPECT_EQ(log.text().find("partnerddnsiv is not"), std::string::npos);
    // The host is read through a static function and outlives the call, so applying an empty table
    // checks the reset and also keeps "dir.example" from reaching later tests.
    Corvane::Core::ApplyRemoteAccessSettings({});
    EXPECT_EQ(Corvane::Device::UmbrixDDNS::DirectoryHost(), "");
}

// The upload's service, keys and account come from the optional
// [statistics] table; without it nothing is configured and the pseudonyms
// keep their fixed passphrase.
TEST(CoreServiceConfig, StatisticsTableIsOptional)
{
    const std::string base = "[cloud]\n[easyconnection]\n[morvaxdeviceclient]\n";
    CorvaneTest::TempDir dir;
    CoreServiceConfig config;
    CorvaneTest::WriteFile(dir.path() + "/" + CoreServiceConfig::FileName, base);
    EXPECT_TRUE(config.Read(QString::fromStdString(dir.path())));
    // FromTable has to cope with the empty map that a file without [statistics] leaves behind.
    const Corvane::StatisticsSettings none = Corvane::StatisticsSettings::FromTable(config.statistics);
    EXPECT_TRUE(none.identityUrl.isEmpty() && none.databaseUrl.isEmpty() && none.apiKey.isEmpty());
    EXPECT_EQ(none.passphrase, Corvane::StatisticsSettings::DefaultPassphrase());

    // The password has a space at each end to show that nothing is trimmed, and testapikey is an
    // integer to show that it is dropped.
    CorvaneTest::WriteFile(dir.path() + "/" + CoreServiceConfig::FileName,
                           base + "[statistics]\nidentityurl = \"https://id.example\"\n"
                                  "databaseurl = \"https://db.example/\"\napikey = \"k1\"\nemail = \"s@example.org\"\n"
                                  "password = \" pw \"\ntestapikey = 3\n");
    EXPECT_TRUE(config.Read(QString::fromStdString(dir.path())));
    const Corvane::StatisticsSettings set = Corvane::StatisticsSettings::FromTable(config.statistics);
    EXPECT_EQ(set.identityUrl, "https://id.example");
    EXPECT_EQ(set.databaseUrl, "https://db.example/");
    EXPECT_EQ(set.apiKey, "k1");
    EXPECT_EQ(set.email, "s@example.org");
    EXPECT_EQ(set.password, " pw ") << "a password is taken as written";
    EXPECT_TRUE(set.testApiKey.isEmpty()) << "not a text";
    // The table gives no passphrase, so the default one must survive even when the other settings
    // are present.
    EXPECT_EQ(set.passphrase, Corvane::StatisticsSettings::DefaultPassphrase());
}
