/*
 * Checks AesCipher against an encryptor that shares none of its code: a Python script derives the
 * key and IV, and the openssl command line encrypts with them. Where a passphrase is involved, the
 * expected side goes through MaterialOf first, because SetKey does not use the text as it stands,
 * while raw key bytes go to both sides unchanged. The failure tests also read the log, which
 * LogCapture redirects for the length of a scope. The default passphrase is shared by the whole
 * process, so the tests that load one from a file put the built-in one back afterwards.
 */
#include "Crypto/AesCipher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using Corvane::AesCipher;
using CorvaneTest::RunCommand;
using CorvaneTest::TempDir;

// The program's key-derivation salt as it must appear on disk. Data at rest
// depends on it; this pin fails when someone changes it.
const char* const kSaltHex = "e5931c6bf8a4072d";
// Written out here instead of taken from AesCipher::BuiltInPassphrase(), so that a change on that
// side fails these tests.
const char* const kBuiltInPassphrase = "*%Korvatel-Build~9.8.6%*";

// EVP_BytesToKey(AES-256-CBC, SHA-1, 5 iterations) written from its
// definition, so the oracle shares nothing with the code under test.
const char* const kDeriveScript = R"(import hashlib, sys
data = bytes.fromhex(sys.argv[1]); salt = bytes.fromhex(sys.argv[2])
out = b''; prev = b''
while len(out) < 48:
    d = hashlib.sha1(prev + data + salt).digest()
    for _ in range(4):
        d = hashlib.sha1(d).digest()
    out += d; prev = d
print(out[:32].hex(), out[32:48].hex())
)";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Unsigned, because plain char may be signed and a byte such as 0xe5 would then index before
    // the table. As unsigned it gives digits[14] and digits[5], "e5".
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string Bytes(const QByteArray& array)
{
    // The length comes from the array, so a zero byte inside ciphertext does not end the string
    // early.
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

// Key material that a passphrase gives: its UTF-8 bytes cut to one byte fewer
// than it has UTF-16 code units, then a zero byte.
std::string MaterialOf(const QString& passphrase)
{
    // An empty passphrase gives no bytes at all, not even the zero byte, which keeps it apart from
    // a passphrase of one character.
    if (passphrase.isEmpty())
        return {};
    // "secretA" gives "secret" and a zero byte, 7 bytes in all. Six Cyrillic letters take 12 bytes
    // in UTF-8, of which 5 are kept, so the cut falls inside the third letter.
    return passphrase.toUtf8().left(passphrase.size() - 1).toStdString() + std::string(1, '\0');
}

// Encrypts with the openssl command line under a key and IV derived by the
// Python script above.
class Oracle
{
public:
    Oracle()
    {
        CorvaneTest::WriteFile(m_dir.file("derive.py"), kDeriveScript);
    }

    // Works through files in m_dir that each call overwrites. The checks inside do not stop the
    // method, so a failed derivation is reported here as well as by the caller's comparison.
    std::string Encrypt(const std::string& material, const std::string& plain)
    {
        std::string keyIv;
        // The quotes keep empty material as an argument of its own; without them the salt would
        // move up to argv[1]. Hex digits let zero bytes pass through the command line.
        const std::string derive =
            "/usr/bin/python3 '" + m_dir.file("derive.py") + "' '" + Hex(material) + "' " + kSaltHex;
        EXPECT_EQ(RunCommand(derive, &keyIv), 0);
        std::istringstream fields(keyIv);
        std::string key;
        std::string iv;
        // The script prints the key and the IV with a space between them, so two reads separate
        // them and drop the line end.
        fields >> key >> iv;
        // Three SHA-1 rounds of 20 bytes give 60, of which the first 48 are used: 32 bytes of key
        // make 64 hex digits and 16 bytes of IV make 32.
        EXPECT_EQ(key.size(), 64u);
        EXPECT_EQ(iv.size(), 32u);
        CorvaneTest::WriteFile(m_dir.file("plain"), plain);
        // With -K and -iv openssl takes the finished key and derives nothing itself. Its default
        // padding adds 1 to 16 bytes, so even an empty file becomes one block.
        const std::string command = "openssl enc -aes-256-cbc -K " + key + " -iv " + iv + " -in '"
                                    + m_dir.file("plain") + "' -out '" + m_dir.file("cipher") + "'";
        EXPECT_EQ(RunCommand(command, nullptr, true), 0) << command;
        return CorvaneTest::ReadFile(m_dir.file("cipher"));
    }

private:
    TempDir m_dir;
};

// Routes the program's log into a string for the life of the object.
class LogCapture
{
public:
    LogCapture() : m_previous(spdlog::default_logger())
    {
        // The sink keeps a reference to m_stream and no copy, so the stream has to live as long as
        // this logger is in use.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        // Lets the lowest levels through, so a check that a secret is absent from the log covers
        // debug and trace messages too.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // The destructor body runs before the members are destroyed, so the default logger no longer
    // points at m_stream when the stream goes away.
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string Text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

TEST(AesCipher, MatchesOpenSslOracle)
{
    // cipherSize is the plain length rounded up to the next multiple of 16, with a whole extra
    // block when it is one already: 15 bytes give 16, but 16 bytes give 32.
    struct Case { QString passphrase; std::string plain; std::size_t cipherSize; };
    const Case cases[] = {
        {QString::fromLatin1(kBuiltInPassphrase), "", 16},
        {QString::fromLatin1(kBuiltInPassphrase), std::string(15, 'a'), 16},
        {QString::fromLatin1(kBuiltInPassphrase), std::string(16, 'a'), 32},
        {QString::fromLatin1(kBuiltInPassphrase), "camera password", 16},
        {QStringLiteral("machine-guid-1234"), u8"비밀번호 ü", 16},
        {QString::fromUtf8(u8"пароль"), std::string("a\0b", 3), 16}, // non-ASCII passphrase cut mid-character
        {QStringLiteral("x"), "one zero byte of key material", 32},
        {QString(), "no key material at all", 32},
    };
    Oracle oracle;
    for (const Case& c : cases) {
        AesCipher cipher;
        ASSERT_EQ(cipher.SetKey(c.passphrase), 0);
        // The explicit length carries the text with an inner zero byte across as three characters;
        // a conversion that stops at the zero would encrypt only the first.
        const QByteArray encrypted = cipher.Encrypt(QString::fromUtf8(c.plain.data(), int(c.plain.size())));
        EXPECT_EQ(std::size_t(encrypted.size()), c.cipherSize) << c.plain;
        EXPECT_EQ(Hex(Bytes(encrypted)), Hex(oracle.Encrypt(MaterialOf(c.passphrase), c.plain))) << c.plain;
        // Each message restarts from the key's IV: equal texts encrypt alike.
        EXPECT_EQ(cipher.Encrypt(QString::fromUtf8(c.plain.data(), int(c.plain.size()))), encrypted);
    }
}

TEST(AesCipher, DefaultConstructorUsesBuiltInPassphrase)
{
    EXPECT_EQ(AesCipher::DefaultPassphrase(), QString::fromLatin1(kBuiltInPassphrase));
    // No SetKey call follows: the constructor alone must leave the instance keyed with the default
    // passphrase.
    AesCipher cipher;
    Oracle oracle;
    EXPECT_EQ(Bytes(cipher.Encrypt("secret")),
              oracle.Encrypt(MaterialOf(QString::fromLatin1(kBuiltInPassphrase)), "secret"));
}

TEST(AesCipher, SetKeyDataUsesBytesUnchanged)
{
    // The count of 18 takes in the 15 characters and the three bytes after them. Unlike with
    // SetKey, nothing is cut off and no zero byte is added.
    const std::string material("export password\0\x01\xff", 18);
    AesCipher cipher;
    ASSERT_EQ(cipher.SetKeyData(material.data(), int(material.size())), 0);
    Oracle oracle;
    EXPECT_EQ(Bytes(cipher.Encrypt("payload")), oracle.Encrypt(material, "payload"));
}

TEST(AesCipher, BufferLengthsAndOracle)
{
    std::string plain(100, '\0');
    // The product passes 255 at i = 37 and wraps, so the data holds zero bytes and bytes above
    // 0x7f that text would not cover.
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7);
    AesCipher cipher;
    cipher.SetKeyData("export", 6);
    // Goes in as the input size and comes back as the output size. 100 bytes fill six blocks and
    // part of a seventh, so 7 * 16 = 112 is expected.
    int length = 100;
    std::unique_ptr<char[]> encrypted(cipher.EncryptBuffer(plain.data(), &length));
    ASSERT_EQ(length, 112);
    EXPECT_EQ(encrypted[227], encrypted[227]); // array holds 100 + 128 bytes (ASan checks the read)
    Oracle oracle;
    EXPECT_EQ(std::string(encrypted.get(), 112), oracle.Encrypt("export", plain));

    std::unique_ptr<char[]> decrypted(cipher.DecryptBuffer(encrypted.get(), &length));
    ASSERT_EQ(length, 100);
    EXPECT_EQ(std::string(decrypted.get(), 100), plain);
    // This array is sized from its input, 112 + 128 bytes. The 12 bytes of padding after the
    // plaintext must not show either.
    for (int i = 100; i < 112 + 128; ++i)
        ASSERT_EQ(decrypted[i], 0) << "zero-filled beyond the plaintext, byte " << i;
}

TEST(AesCipher, RoundTrips)
{
    // Covers empty text, characters of one to four UTF-8 bytes, an inner zero and a text of many
    // blocks.
    const QString texts[] = {
        QString(), QStringLiteral("a"), QString::fromUtf8(u8"Überwachung 監視 🎥"),
        QString::fromUtf8("zero\0inside", 11), QString(1000, QChar('z')),
    };
    AesCipher cipher;
    for (const QString& text : texts)
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(text)), text);
    // No bytes at all is a case of its own: an encrypted empty text is 16 bytes long. QString
    // compares null and empty as equal, so either result passes.
    EXPECT_EQ(cipher.Decrypt(QByteArray()), QString());
}

TEST(AesCipher, LastCharacterOfPassphraseIsNotPartOfTheKey)
{
    AesCipher a;
    AesCipher b;
    a.SetKey("secretA");
    b.SetKey("secretB");
    // Both passphrases come down to "secret" and a zero byte, so the keys are the same.
    EXPECT_EQ(a.Encrypt("text"), b.Encrypt("text"));
    a.SetKey("x"); // one zero byte of key material
    b.SetKey("");  // no key material
    EXPECT_NE(a.Encrypt("text"), b.Encrypt("text"));
}

TEST(AesCipher, SetKeyReplacesKey)
{
    // Encrypts under one key before changing to another, so anything left over from the first key
    // would show as a difference from the fresh instance.
    AesCipher cipher;
    cipher.SetKey("first key");
    const QByteArray first = cipher.Encrypt("text");
    cipher.SetKey("second key");
    AesCipher fresh;
    fresh.SetKey("second key");
    EXPECT_EQ(cipher.Encrypt("text"), fresh.Encrypt("text"));
    EXPECT_NE(cipher.Encrypt("text"), first);
}

// A wrong key or damaged data is reported, never returned as plain text.
TEST(AesCipher, WrongKeyOrDamagedDataGivesEmptyResultAndError)
{
    AesCipher writer;
    writer.SetKey("right passphrase");
    const QByteArray encrypted = writer.Encrypt("device password 1234");
    ASSERT_EQ(encrypted.size(), 32);

    QByteArray lastBlockDamaged = encrypted;
    // The change garbles the whole last block on decryption, and with it the 12 padding bytes. The
    // first block still decrypts to "device password ", which is the partial text that must not
    // get out.
    lastBlockDamaged[31] = char(lastBlockDamaged[31] ^ 0x5A);
    struct Case { const char* name; QString passphrase; QByteArray data; };
    const Case cases[] = {
        {"wrong key", QStringLiteral("wrong passphrase"), encrypted},
        {"damaged last block", QStringLiteral("right passphrase"), lastBlockDamaged},
        {"truncated", QStringLiteral("right passphrase"), encrypted.left(31)},
        {"not whole blocks", QStringLiteral("right passphrase"), encrypted + "x"},
    };
    for (const Case& c : cases) {
        AesCipher reader;
        reader.SetKey(c.passphrase);
        LogCapture log;
        EXPECT_EQ(reader.Decrypt(c.data), QString()) << c.name;
        // Set again for each case, since the call overwrites it with the size of the result.
        int length = c.data.size();
        std::unique_ptr<char[]> buffer(reader.DecryptBuffer(c.data.constData(), &length));
        EXPECT_EQ(length, 0) << c.name;
        // The failed call still hands back an array of input size plus 128 bytes, which the caller
        // owns and can read to the end.
        for (int i = 0; i < c.data.size() + 128; ++i)
            ASSERT_EQ(buffer[i], 0) << c.name << ": no partial plaintext left, byte " << i;
        const std::string text = log.Text();
        EXPECT_NE(text.find("decryption"), std::string::npos) << c.name << ": " << text;
        // Both passphrases contain this word, so one search covers them. It also means that the
        // error message itself cannot use the word.
        EXPECT_EQ(text.find("passphrase"), std::string::npos) << c.name << ": secret in log";
        EXPECT_EQ(text.find("device password"), std::string::npos) << c.name << ": plaintext in log";
        // A failed message leaves the instance usable for the next one.
        if (c.passphrase == QStringLiteral("right passphrase")) {
            // The reader with the wrong key is left out, as it cannot read the good message
            // either.
            EXPECT_EQ(reader.Decrypt(encrypted), QStringLiteral("device password 1234")) << c.name;
        }
    }
}

// About one wrong key in 256 ends in valid padding. The bytes it gives are
// then like these, which are no UTF-8 text: no text is made of them.
TEST(AesCipher, WrongKeyPastThePaddingCheckGivesNoText)
{
    // Fifteen bytes leave room for one padding byte, so the message is a single block. Bytes such
    // as 0xfd and 0xff never occur in UTF-8.
    const char lucky[] = "\x3e\x4b\x20\x38\xfd\xc3\x7e\x9f\xa0\x11\xff\x34\xe1\x65\x5a";
    AesCipher cipher;
    cipher.SetKey("right passphrase");
    int length = int(sizeof lucky - 1);
    // EncryptBuffer takes raw bytes, which a QString could not carry unchanged. As the same key
    // decrypts them, the padding is valid and only the text check can reject the result.
    std::unique_ptr<char[]> encrypted(cipher.EncryptBuffer(lucky, &length));
    LogCapture log;
    EXPECT_EQ(cipher.Decrypt(QByteArray(encrypted.get(), length)), QString());
    EXPECT_NE(log.Text().find("decryption"), std::string::npos) << log.Text();
}

TEST(AesCipher, UnkeyedInstanceGivesEmptyResults)
{
    AesCipher cipher;
    // The constructor had already set a key, so the refused length must also drop that key instead
    // of leaving it in use.
    EXPECT_EQ(cipher.SetKeyData("key", -1), -1);
    EXPECT_FALSE(cipher.IsKeyed());
    LogCapture log;
    EXPECT_TRUE(cipher.Encrypt("text").isEmpty());
    EXPECT_TRUE(cipher.Decrypt(QByteArray(16, 'x')).isEmpty());
    int length = 20;
    // Without a key the call still returns an array to be freed; the length of 0 is what tells the
    // caller that it failed.
    std::unique_ptr<char[]> encrypted(cipher.EncryptBuffer("01234567890123456789", &length));
    EXPECT_EQ(length, 0);
    length = 16;
    std::unique_ptr<char[]> decrypted(cipher.DecryptBuffer("0123456789012345", &length));
    EXPECT_EQ(length, 0);
    EXPECT_NE(log.Text().find("without a key"), std::string::npos);
}

class AesCipherPassphraseFile : public ::testing::Test
{
protected:
    // The default is static and outlives the fixture, so a passphrase loaded here would otherwise
    // key the default instances of later tests.
    void TearDown() override { AesCipher::SetDefaultPassphrase(AesCipher::BuiltInPassphrase()); }
    std::string Path() const { return m_dir.file(AesCipher::PassphraseFileName); }
    TempDir m_dir;
};

TEST_F(AesCipherPassphraseFile, AbsentFileKeepsBuiltInDefault)
{
    EXPECT_FALSE(AesCipher::LoadDefaultPassphrase(QString::fromStdString(m_dir.path())));
    EXPECT_EQ(AesCipher::DefaultPassphrase(), QString::fromLatin1(kBuiltInPassphrase));
}

TEST_F(AesCipherPassphraseFile, FileReplacesDefaultAndWarnsWhenOthersCanRead)
{
    // loaded is the expected return value. Only the first line counts, without its line end, so a
    // file holding just a line end supplies no passphrase.
    struct Case { const char* content; mode_t mode; bool loaded; const char* passphrase; bool warns; };
    const Case cases[] = {
        {"site passphrase 42\n", 0600, true, "site passphrase 42", false},
        {"crlf passphrase\r\nsecond line\n", 0600, true, "crlf passphrase", false},
        {"group readable\n", 0640, true, "group readable", true},
        {"\n", 0600, false, kBuiltInPassphrase, false},
    };
    for (const Case& c : cases) {
        // Put back before each case, so that the last one shows a refused file leaving the default
        // alone, and not the passphrase of the case before it.
        AesCipher::SetDefaultPassphrase(AesCipher::BuiltInPassphrase());
        CorvaneTest::WriteFile(Path(), c.content);
        // Set after writing, because the file must exist and the mode it is created with depends
        // on the umask.
        ASSERT_EQ(chmod(Path().c_str(), c.mode), 0);
        LogCapture log;
        EXPECT_EQ(AesCipher::LoadDefaultPassphrase(QString::fromStdString(m_dir.path())), c.loaded) << c.content;
        EXPECT_EQ(AesCipher::DefaultPassphrase(), QString::fromLatin1(c.passphrase));
        EXPECT_EQ(log.Text().find("readable by other users") != std::string::npos, c.warns) << log.Text();
        if (c.loaded) {
            EXPECT_EQ(log.Text().find(c.passphrase), std::string::npos) << "passphrase in log";
        }
    }
    // New default instances use the loaded passphrase.
    CorvaneTest::WriteFile(Path(), "site passphrase 42\n");
    ASSERT_TRUE(AesCipher::LoadDefaultPassphrase(QString::fromStdString(m_dir.path())));
    // Constructed after the load and given no key, so equal ciphertext shows that the loaded
    // passphrase reached the constructor.
    AesCipher byDefault;
    AesCipher explicitKey;
    explicitKey.SetKey("site passphrase 42");
    EXPECT_EQ(byDefault.Encrypt("x"), explicitKey.Encrypt("x"));
}

} // namespace
