/*
 * Checks HttpDigestAuth from the server's challenge to the Authorization value, and the ToBase64
 * helper. A test gives parseAuthenticate a challenge with the user's name and password, looks at
 * the fields it filled, then calls makeAuthorization once per request and compares the header
 * text. That order is needed, since the header is built from the state an accepted challenge
 * leaves behind. Most tests fix the client nonce through cnonceSource, which makes the hashes
 * repeatable; the random source has a test of its own.
 */
#include "Http/HttpDigest.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using Corvane::HttpDigestAuth;

namespace {

// With qop the client nonce is part of the hash, so a published response can only be reproduced
// with the published cnonce. The lambda holds its own copy of the text and stays valid when the
// object is returned or copied.
HttpDigestAuth WithCnonce(const std::string& cnonce)
{
    HttpDigestAuth auth;
    auth.cnonceSource = [cnonce] { return cnonce; };
    return auth;
}

// Whether the header value holds the given part.
bool Has(const std::string& header, const std::string& part)
{
    return header.find(part) != std::string::npos;
}

const char* kRfc7616Cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";

} // namespace

// RFC 7616 section 3.9.1, both algorithms; the challenge as it arrives over
// several lines, with a qop list.
TEST(HttpDigestTest, Rfc7616Vectors)
{
    // The expected algorithm has its own column because the name is normalised: a challenge with
    // "sha-256" is answered with "SHA-256".
    struct Case {
        const char* algorithm;
        const char* expectedAlgorithm;
        const char* response;
    } cases[] = {
        {"MD5", "MD5", "8ca523f5e9506fed4657c9700eebdbec"},
        {"SHA-256", "SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
        {"sha-256", "SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        HttpDigestAuth auth = WithCnonce(kRfc7616Cnonce);
        const std::string challenge = std::string("Digest\r\n realm=\"http-auth@example.org\",\r\n"
                                                  " qop=\"auth, auth-int\",\r\n algorithm=")
            + c.algorithm
            + ",\r\n nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\",\r\n"
              " opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";
        ASSERT_TRUE(auth.parseAuthenticate(challenge, "Mufasa", "Circle of Life"));
        EXPECT_EQ(auth.algorithm, c.expectedAlgorithm);
        // The challenge offers "auth, auth-int", and only the supported "auth" is picked from the
        // list.
        EXPECT_EQ(auth.qop, "auth");
        auth.makeAuthorization("GET", "/dir/index.html");
        // Comparing the whole value also fixes the order and quoting of the parts. This opaque
        // contains '/', which is not allowed in a bare token, so it stays in quotes, unlike the
        // hexadecimal one in the next test.
        EXPECT_EQ(auth.authorization,
                  std::string("Digest username=\"Mufasa\", realm=\"http-auth@example.org\", "
                              "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                              "uri=\"/dir/index.html\", algorithm=\"")
                      + c.expectedAlgorithm + "\", cnonce=\"" + kRfc7616Cnonce
                      + "\", nc=00000001, opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\", "
                        "response=\""
                      + c.response + "\", qop=\"auth\"");
        // An MD5 hash has 16 bytes and SHA-256 has 32, and each byte gives two hexadecimal digits:
        // 32 and 64.
        EXPECT_EQ(auth.hashHex("x").size(), std::string(c.expectedAlgorithm) == "MD5" ? 32u : 64u);
    }
}

// RFC 2617 section 3.5; the nonce count goes 1, 2, 3 with fresh responses,
// and a bare opaque token is sent without quotes.
TEST(HttpDigestTest, Rfc2617VectorAndNonceCount)
{
    HttpDigestAuth auth = WithCnonce("0a4f113b");
    ASSERT_TRUE(auth.parseAuthenticate(
        "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
        "Mufasa", "Circle Of Life"));
    EXPECT_TRUE(auth.isMD5);
    EXPECT_EQ(auth.algorithm, "MD5");
    // The nonce, cnonce and address are the same in the three rounds. The responses differ only
    // because the nonce count is hashed too.
    const char* responses[] = {"6629fae49393a05397450978507c4ef1", "15b6bb427e3fecd23a43cb702ce447d5",
                               "6221f5f4c31ac4a801213d66f36f654a"};
    const char* ncs[] = {"nc=00000001", "nc=00000002", "nc=00000003"};
    for (int i = 0; i < 3; ++i) {
        auth.makeAuthorization("GET", "/dir/index.html");
        EXPECT_TRUE(Has(auth.authorization, ncs[i])) << auth.authorization;
        EXPECT_TRUE(Has(auth.authorization,
                        std::string("opaque=5ccc069c403ebaf9f0171e9517f40e41, response=\"")
                            + responses[i] + "\", qop=\"auth\""))
            << auth.authorization;
    }
    EXPECT_EQ(auth.nonceCount, 3u);
    EXPECT_EQ(auth.requestCount, 3u);
}

// Without qop: the RFC 2069 response, no nc and no qop, but still a cnonce.
TEST(HttpDigestTest, NoQopNoAlgorithm)
{
    HttpDigestAuth auth = WithCnonce("0a4f113b");
    ASSERT_TRUE(auth.parseAuthenticate(
        "Digest realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"", "Mufasa",
        "Circle Of Life"));
    EXPECT_TRUE(auth.isMD5);
    EXPECT_EQ(auth.algorithm, "MD5");
    EXPECT_EQ(auth.qop, "");
    auth.makeAuthorization("GET", "/dir/index.html");
    // The second call shows that the count has no part in this form: the header below has no nc,
    // and nonceCount is still 0 after two requests.
    auth.makeAuthorization("GET", "/dir/index.html");
    EXPECT_EQ(auth.authorization,
              "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
              "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
              "algorithm=\"MD5\", cnonce=\"0a4f113b\", response=\"670fd8c2df070c60b045671b8b24ff02\"");
    EXPECT_EQ(auth.nonceCount, 0u);
}

TEST(HttpDigestTest, AcceptsAndRefusesChallenges)
{
    // The last three columns are compared only for accepted challenges; the empty strings in
    // refused lines are fillers.
    struct Case {
        const char* challenge;
        bool accepted;
        const char* algorithm;
        const char* qop;
        const char* realm;
    } cases[] = {
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth\"", true, "MD5", "auth", "r"},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=sha-256", true, "SHA-256", "", "r"},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=\"SHA-256\"", true, "SHA-256", "", "r"},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=MD5-sess, qop=\"auth\"", false, "", "", ""},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256-sess", false, "", "", ""},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256", false, "", "", ""},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", false, "", "", ""},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int, auth\"", true, "MD5", "auth", "r"},
        {"Basic realm=\"r\"", false, "", "", ""},
        {"", false, "", "", ""},
        {"Digest", true, "MD5", "", ""},
        {"digest realm=r nonce=n", true, "MD5", "", "r"},
        // A quoted realm keeps its comma and its escaped quote.
        {"Digest realm=\"Users, \\\"Inc\\\"\", nonce=\"n\"", true, "MD5", "", "Users, \"Inc\""},
        // The first challenge we can serve wins: Basic and -sess are passed over.
        {"Basic realm=\"b\", Digest realm=\"s\", nonce=\"1\", algorithm=MD5-sess, "
         "Digest realm=\"x\", nonce=\"2\", algorithm=SHA-256, qop=\"auth\", "
         "Digest realm=\"m\", nonce=\"3\", algorithm=MD5, qop=\"auth\"",
         true, "SHA-256", "auth", "x"},
        {"=,\"\"\"Digest=", false, "", "", ""},
        {"Digest realm=\"unterminated", true, "MD5", "", "unterminated"},
    };
    // The accepted lines show the defaults: a missing algorithm means MD5, a missing qop stays
    // empty, and even a bare "Digest" is taken with an empty realm. A qop that offers only
    // auth-int is refused, while "auth-int, auth" gives auth.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.challenge);
        HttpDigestAuth auth = WithCnonce("c");
        EXPECT_EQ(auth.parseAuthenticate(c.challenge, "u", "p"), c.accepted);
        EXPECT_EQ(auth.isReady, c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(auth.algorithm, c.algorithm);
        EXPECT_EQ(auth.isMD5, std::string(c.algorithm) == "MD5");
        EXPECT_EQ(auth.qop, c.qop);
        EXPECT_EQ(auth.realm, c.realm);
    }
}

// A refused challenge (Basic, unknown algorithm, oversized) leaves an
// accepted state untouched; a stale-nonce challenge replaces every field,
// restarts the count and makes a new cnonce.
TEST(HttpDigestTest, RefusalKeepsStateAndStaleNonceRestarts)
{
    // Numbering the cnonces shows when one is drawn: the first accepted challenge gets "cn1".
    int made = 0;
    HttpDigestAuth auth;
    auth.cnonceSource = [&made] { return "cn" + std::to_string(++made); };
    ASSERT_TRUE(auth.parseAuthenticate("Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", opaque=\"o1\"",
                                       "user", "pw"));
    auth.makeAuthorization("GET", "/a");
    auth.makeAuthorization("GET", "/a");
    // A copy of the accepted state, against which the fields are compared after each refusal.
    const HttpDigestAuth before = auth;

    // The last text is too long by a known amount: the filler alone has MaxChallengeLength
    // characters, and the 14 before it and the closing quote put the whole 15 over the limit.
    for (const std::string& refused :
         {std::string("Basic realm=\"x\""), std::string("Digest nonce=\"z\", algorithm=MD5-sess"),
          std::string("Digest nonce=\"z\", qop=auth-int"),
          "Digest nonce=\"" + std::string(HttpDigestAuth::MaxChallengeLength, 'a') + "\""}) {
        // Other credentials are passed on purpose, so a refusal that still stored its arguments
        // would show in username.
        EXPECT_FALSE(auth.parseAuthenticate(refused, "other", "other"));
        EXPECT_TRUE(auth.isReady);
        EXPECT_EQ(auth.nonce, before.nonce);
        EXPECT_EQ(auth.username, before.username);
        EXPECT_EQ(auth.cnonce, before.cnonce);
        EXPECT_EQ(auth.nonceCount, 2u);
    }

    ASSERT_TRUE(auth.parseAuthenticate("Digest realm=\"r\", nonce=\"n2\", qop=\"auth\", stale=true",
                                       "user", "pw"));
    EXPECT_EQ(auth.nonce, "n2");
    EXPECT_EQ(auth.opaque, "") << "an opaque the new challenge does not carry is not kept";
    // Getting "cn2" and not a higher number also shows that the four refused challenges drew no
    // cnonce.
    EXPECT_EQ(auth.cnonce, "cn2");
    EXPECT_EQ(auth.nonceCount, 0u);
    auth.makeAuthorization("GET", "/a");
    EXPECT_TRUE(Has(auth.authorization, "nonce=\"n2\""));
    EXPECT_TRUE(Has(auth.authorization, "nc=00000001"));
    EXPECT_FALSE(Has(auth.authorization, "opaque"));
}

// Values from a device or a setting cannot end the header line or its quotes.
TEST(HttpDigestTest, HeaderValuesCannotBreakOut)
{
    HttpDigestAuth auth = WithCnonce("c");
    // The user name carries a line break and a quote. The break is dropped and the quote escaped,
    // so us, CR, LF, er" is sent as user\".
    ASSERT_TRUE(auth.parseAuthenticate("Digest realm=\"a\\\"b\", nonce=\"n\", opaque=\"x y,z\"",
                                       "us\r\ner\"", "p"));
    auth.makeAuthorization("GET", "/x\r\nHost: evil");
    // One CR or LF from the address or the user name would end the header line and let the rest
    // pass as a header of its own.
    EXPECT_EQ(auth.authorization.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(Has(auth.authorization, "username=\"user\\\"\"")) << auth.authorization;
    EXPECT_TRUE(Has(auth.authorization, "realm=\"a\\\"b\""));
    // A space or comma cannot stand in a bare token, so this opaque is sent in quotes.
    EXPECT_TRUE(Has(auth.authorization, "opaque=\"x y,z\""));
}

TEST(HttpDigestTest, RandomCnonce)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string c = HttpDigestAuth::MakeRandomCnonce();
        ASSERT_GE(c.size(), 8u);
        ASSERT_LE(c.size(), 32u);
        ASSERT_EQ(c.find_first_not_of("0123456789abcdef"), std::string::npos) << c;
        seen.insert(c);
    }
    // The bound leaves room for a few chance repeats among the 200 draws, yet fails for a source
    // that keeps returning the same values.
    EXPECT_GT(seen.size(), 190u);

    // No cnonceSource is set here, and the accepted challenge still has to end up with a cnonce of
    // at least 8 characters.
    HttpDigestAuth auth;
    ASSERT_TRUE(auth.parseAuthenticate("Digest realm=\"r\", nonce=\"n\"", "u", "p"));
    EXPECT_GE(auth.cnonce.size(), 8u);
}

TEST(HttpDigestTest, ToBase64)
{
    // The inputs cover remainders of one, two and no bytes after the groups of three. The last one
    // gives its length, since a string built from the literal alone would stop at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Corvane::ToBase64(in), out);
    // The two bytes over a multiple of three leave a short group at the very end, after any chunk
    // boundary.
    const std::string big(3 * 1024 * 1024 + 2, 'x'); // crosses the chunk boundary
    const std::string encoded = Corvane::ToBase64(big);
    // Each started group of three bytes gives four characters: 3145730 bytes make 1048577 groups
    // and so 4194308 characters. Padding written between chunks would make the text longer.
    EXPECT_EQ(encoded.size(), (big.size() + 2) / 3 * 4);
    // The last two bytes "xx" give "eHg=" with one padding sign, and a full group "xxx" gives
    // "eHh4".
    EXPECT_EQ(encoded.substr(encoded.size() - 4), "eHg=");
    EXPECT_EQ(encoded.substr(0, 4), "eHh4");
}
