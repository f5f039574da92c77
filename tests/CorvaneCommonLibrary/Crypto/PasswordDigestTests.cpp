/*
 * Holds the base64, SHA-256 and password digest functions to fixed results, so that a change in
 * the output format or in how user id and password are combined fails here. The encoding and the
 * plain hash are checked on their own first. The last test then uses that hash to rebuild a digest
 * step by step, so a fault in Sha256Hex should be looked for in the earlier test.
 */
#include "Crypto/PasswordDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Corvane::Base64Encode;
using Corvane::PasswordDigest;
using Corvane::Sha256Hex;

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(PasswordDigest, Base64EncodePadding)
{
    // One byte left over gives two padding characters and two bytes give one. The 60 bytes make 20
    // groups of four, 80 characters in a single line.
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {std::string(60, 'x'), Repeat("eHh4", 20)}, // no line break after 76 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Encode(c.in), c.out) << "input of " << c.in.size() << " bytes";
}

TEST(PasswordDigest, Sha256HexIsLowerCaseWithLeadingZeros)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // "abc" has the bytes 0x01 and 0x03: each must keep its leading zero.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Expected digests computed independently with Python's hashlib and base64.
TEST(PasswordDigest, MatchesIndependentVectors)
{
    // Two rows share a user id and two share a password, so a digest that ignored either input
    // would fail.
    struct Case { std::string userId; std::string password; std::string digest; };
    const Case cases[] = {
        {"", "", "e67e72111b363d80c8124d28193926000980e1211c7986cacbd26aacc5528d48"},
        {"2f1c9a7e-3b4d-4c8e-9f0a-1b2c3d4e5f60", "",
         "0487a86dbb2b071c5d5720c21cf76b4471bfd658e051ab9419a0169a9445883c"},
        {"2f1c9a7e-3b4d-4c8e-9f0a-1b2c3d4e5f60", "admin1234!",
         "7839387e8653f4583c2f2e5a13e166bdbee91132893b65459185f5f87fd123fd"},
        {"6d0b7c1a-8e2f-4a3b-b5c6-d7e8f9a0b1c2", "admin1234!",
         "76910b95c6909290b3f7e5d28a3b266ee16549cb62c76c42069cb28f6957fe08"},
        {"u", u8"päss wörd✓", "c5fd56ba5469e3b04350bee8c483d4b8526c9311477bb33b208c4acba6da191c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordDigest(c.userId, c.password), c.digest) << c.userId << " / " << c.password;
        // The QString form must agree with the byte form. The row with accented letters shows that
        // the text is hashed as UTF-8.
        EXPECT_EQ(Corvane::MakePasswordDigest(QString::fromStdString(c.userId), QString::fromStdString(c.password)),
                  QString::fromStdString(c.digest));
    }
}

TEST(PasswordDigest, EmptySaltAndPasswordChainsThreeHashes)
{
    // With both inputs empty the chain starts from the hash of nothing. Each further step hashes
    // the 64 hex characters of the one before, not its 32 raw bytes.
    const std::string h1 = Sha256Hex("");
    const std::string h2 = Sha256Hex(h1);
    EXPECT_EQ(PasswordDigest("", ""), Sha256Hex(h2));
}

} // namespace
