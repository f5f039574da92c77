// Device password encryption against the openssl tool: keys are made at
// test time, and what we encrypt is decrypted by `openssl pkeyutl`.

#include "SecurityManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

using Corvane::SecurityManager;
using namespace CorvaneTest;

namespace {

class SecurityManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(HaveProgram("openssl"));
        s_dir = std::make_unique<TempDir>();
        const std::string key = s_dir->file("key.pem");
        ASSERT_EQ(RunCommand("openssl genrsa -out " + key + " 2048 2>/dev/null"), 0);
        ASSERT_EQ(RunCommand("openssl rsa -in " + key + " -RSAPublicKey_out -out " + s_dir->file("pkcs1.pem")
                             + " 2>/dev/null"),
                  0);
        ASSERT_EQ(RunCommand("openssl rsa -in " + key + " -pubout -out " + s_dir->file("spki.pem") + " 2>/dev/null"),
                  0);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static std::string Pkcs1() { return ReadFile(s_dir->file("pkcs1.pem")); }
    static std::string Spki() { return ReadFile(s_dir->file("spki.pem")); }

    // The plain text `openssl pkeyutl` recovers from our cipher bytes.
    static std::string Decrypt(const std::string& cipher)
    {
        WriteFile(s_dir->file("cipher.bin"), cipher);
        std::string out;
        const int rc = RunCommand("openssl pkeyutl -decrypt -pkeyopt rsa_padding_mode:pkcs1 -inkey "
                                      + s_dir->file("key.pem") + " -in " + s_dir->file("cipher.bin"),
                                  &out);
        return rc == 0 ? out : "<decrypt failed>";
    }

    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> SecurityManagerTest::s_dir;

// Runs f with every log line of the program captured.
template <class F>
std::string CaptureLog(F f)
{
    std::ostringstream lines;
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(lines));
    logger->set_level(spdlog::level::trace);
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    f();
    spdlog::set_default_logger(previous);
    return lines.str();
}

} // namespace

TEST_F(SecurityManagerTest, EncryptsWhatTheKeyHolderDecrypts)
{
    struct Case {
        std::string password;
        bool encrypts;
        const char* errorLine;
    };
    const Case cases[] = {
        {"S3cret!x", true, nullptr},
        {"", true, nullptr},
        {std::string("a&b=c\0d", 7), true, nullptr},         // every byte, NULs included
        {std::string(245, 'p'), true, nullptr},              // modulus size minus 11
        {std::string(246, 'p'), false, "Failed to encrypt a password."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.size());
        std::string cipher;
        const std::string log = CaptureLog([&] { cipher = SecurityManager::EncryptPassword(Pkcs1(), c.password); });
        if (!c.encrypts) {
            EXPECT_TRUE(cipher.empty());
            EXPECT_NE(log.find(c.errorLine), std::string::npos) << log;
            continue;
        }
        ASSERT_EQ(cipher.size(), 256u);
        EXPECT_EQ(Decrypt(cipher), c.password);
        if (!c.password.empty()) {
            EXPECT_EQ(log.find(c.password), std::string::npos) << "the password reached the log";
        }
    }
}

TEST_F(SecurityManagerTest, RandomPaddingGivesNewBytesEachTime)
{
    const auto first = SecurityManager::EncryptPassword(Pkcs1(), "password");
    const auto second = SecurityManager::EncryptPassword(Pkcs1(), "password");
    ASSERT_EQ(first.size(), 256u);
    EXPECT_NE(first, second);
    EXPECT_EQ(Decrypt(second), "password");
}

TEST_F(SecurityManagerTest, RefusesKeysItCannotRead)
{
    const struct {
        std::string key;
        const char* errorLine;
    } cases[] = {
        {Spki(), "RSA is null..."}, // SubjectPublicKeyInfo, not PKCS#1
        {"", "RSA is null..."},
        {"-----BEGIN RSA PUBLIC KEY-----\nnot base64\n-----END RSA PUBLIC KEY-----\n", "RSA is null..."},
        {Pkcs1().substr(0, 100), "RSA is null..."}, // cut short
    };
    for (const auto& c : cases) {
        std::string cipher = "unset";
        const std::string log = CaptureLog([&] { cipher = SecurityManager::EncryptPassword(c.key, "pw"); });
        EXPECT_TRUE(cipher.empty());
        EXPECT_NE(log.find(c.errorLine), std::string::npos) << log;
    }
}
