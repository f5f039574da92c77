#include "Http/HttpDigest.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvane {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Optional white space of HTTP header values (line breaks of folded lines included).
std::string Trim(const std::string& s)
{
    return boost::algorithm::trim_copy_if(s, IsSpace);
}

struct Challenge {
    std::string scheme;
    std::vector<std::pair<std::string, std::string>> params; // names lower case

    const std::string* find(const char* name) const
    {
        for (const auto& p : params)
            if (p.first == name)
                return &p.second; // first occurrence wins
        return nullptr;
    }
};

// Reads a challenge list (RFC 7235): scheme tokens each followed by
// name=value parameters, values bare or quoted (with backslash escapes).
// Quoted values keep their commas, so realm="a, b" stays whole. Never fails:
// malformed pieces are skipped and the cursor always moves forward.
class ChallengeLexer
{
public:
    explicit ChallengeLexer(const std::string& text) : m_text(text) {}

    std::vector<Challenge> Read()
    {
        std::vector<Challenge> out;
        while (true) {
            SkipSeparators();
            if (AtEnd())
                break;
            std::string word = Word();
            if (word.empty()) {
                ++m_pos; // a stray '=' or '"'
                continue;
            }
            SkipSpaces();
            if (!AtEnd() && m_text[m_pos] == '=') {
                ++m_pos;
                SkipSpaces();
                std::string value = Value();
                if (!out.empty())
                    out.back().params.emplace_back(boost::algorithm::to_lower_copy(word), std::move(value));
                continue; // a parameter before any scheme is ignored
            }
            out.push_back(Challenge{word, {}});
        }
        return out;
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }

    void SkipSpaces()
    {
        while (!AtEnd() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }

    void SkipSeparators()
    {
        while (!AtEnd() && (IsSpace(m_text[m_pos]) || m_text[m_pos] == ','))
            ++m_pos;
    }

    std::string Word()
    {
        std::size_t begin = m_pos;
        while (!AtEnd()) {
            char c = m_text[m_pos];
            if (IsSpace(c) || c == ',' || c == '=' || c == '"')
                break;
            ++m_pos;
        }
        return m_text.substr(begin, m_pos - begin);
    }

    std::string Value()
    {
        if (AtEnd())
            return {};
        if (m_text[m_pos] != '"') {
            std::size_t begin = m_pos;
            while (!AtEnd() && m_text[m_pos] != ',' && !IsSpace(m_text[m_pos]))
                ++m_pos;
            return m_text.substr(begin, m_pos - begin);
        }
        ++m_pos; // opening quote; an unterminated string runs to the end
        std::string value;
        while (!AtEnd()) {
            char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (c == '\\' && !AtEnd())
                c = m_text[m_pos++];
            value.push_back(c);
        }
        return value;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

// qop is a comma-separated list ("auth, auth-int"); we speak only "auth".
bool QopOffersAuth(const std::string& list)
{
    std::vector<std::string> offers;
    boost::algorithm::split(offers, list, [](char c) { return c == ','; });
    return std::any_of(offers.begin(), offers.end(), [](const std::string& offer) { return Trim(offer) == "auth"; });
}

// Writes text without control characters, so that no value taken from a
// device or a setting can end the header line early.
void AppendClean(std::string& out, const std::string& text, bool escapeQuotes)
{
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            continue;
        if (escapeQuotes && (c == '"' || c == '\\'))
            out.push_back('\\');
        out.push_back(c);
    }
}

void AppendQuoted(std::string& out, const char* name, const std::string& value)
{
    out += name;
    out += "=\"";
    AppendClean(out, value, true);
    out += '"';
}

// A value that can be written without quotes (RFC 7230 token characters).
bool IsToken(const std::string& value)
{
    if (value.empty())
        return false;
    for (char c : value) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
        if (std::string_view("\"(),/:;<=>?@[\\]{}").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

bool HttpDigestAuth::parseAuthenticate(const std::string& challenge, const std::string& user,
                                       const std::string& pass)
{
    if (challenge.size() > MaxChallengeLength)
        return false;

    for (const Challenge& c : ChallengeLexer(challenge).Read()) {
        if (!boost::algorithm::iequals(c.scheme, "Digest"))
            continue;

        std::string alg = "MD5";
        if (const std::string* v = c.find("algorithm"))
            alg = Trim(*v);
        bool md5;
        if (boost::algorithm::iequals(alg, "MD5"))
            md5 = true;
        else if (boost::algorithm::iequals(alg, "SHA-256"))
            md5 = false;
        else
            continue; // -sess variants and other hashes are not served

        std::string q;
        if (const std::string* v = c.find("qop"); v && !Trim(*v).empty()) {
            if (!QopOffersAuth(*v))
                continue;
            q = "auth";
        }

        auto field = [&c](const char* name) {
            const std::string* v = c.find(name);
            return v ? *v : std::string();
        };

        // Every field comes from this one challenge: a stale-nonce challenge
        // that omits opaque must not leave the previous opaque behind.
        algorithm = boost::algorithm::to_upper_copy(alg);
        isMD5 = md5;
        qop = q;
        realm = field("realm");
        nonce = field("nonce");
        opaque = field("opaque");
        nonceCount = 0;
        requestCount = 0;
        username = user;
        password = pass;
        cnonce = cnonceSource ? cnonceSource() : MakeRandomCnonce();
        authorization.clear();
        isReady = true;
        return true;
    }
    return false;
}

void HttpDigestAuth::makeAuthorization(const std::string& method, const std::string& uri)
{
    const std::string ha1 = hashHex(username + ":" + realm + ":" + password);
    const std::string ha2 = hashHex(method + ":" + uri);

    std::string nc;
    std::string response;
    if (!qop.empty()) {
        ++nonceCount;
        ++requestCount;
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", nonceCount);
        nc = buf;
        response = hashHex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    } else {
        response = hashHex(ha1 + ":" + nonce + ":" + ha2);
    }

    std::string out = "Digest ";
    AppendQuoted(out, "username", username);
    out += ", ";
    AppendQuoted(out, "realm", realm);
    out += ", ";
    AppendQuoted(out, "nonce", nonce);
    out += ", ";
    AppendQuoted(out, "uri", uri);
    out += ", ";
    AppendQuoted(out, "algorithm", algorithm);
    if (!cnonce.empty()) {
        out += ", ";
        AppendQuoted(out, "cnonce", cnonce);
    }
    if (!qop.empty())
        out += ", nc=" + nc;
    if (!opaque.empty()) {
        // Devices take the opaque value bare; a value that is no token is
        // quoted, or it would break the header apart.
        out += ", ";
        if (IsToken(opaque)) {
            out += "opaque=";
            out += opaque;
        } else {
            AppendQuoted(out, "opaque", opaque);
        }
    }
    out += ", ";
    AppendQuoted(out, "response", response);
    if (!qop.empty())
        out += ", qop=\"auth\"";
    authorization = std::move(out);
}

std::string HttpDigestAuth::hashHex(const std::string& text) const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &size, isMD5 ? EVP_md5() : EVP_sha256(),
                    nullptr))
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0f]);
    }
    return out;
}

std::string HttpDigestAuth::MakeRandomCnonce()
{
    static const char hex[] = "0123456789abcdef";
    std::random_device source;
    std::uniform_int_distribution<int> length(8, 32);
    const int n = length(source);
    std::string out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(hex[source() & 0x0f]);
    return out;
}

std::string ToBase64(const std::string& bytes)
{
    const std::size_t groups = bytes.size() / 3 + (bytes.size() % 3 ? 1 : 0);
    if (groups > (std::numeric_limits<std::size_t>::max() - 1) / 4)
        throw std::length_error("Converting too large a string to base64.");
    std::string out(groups * 4 + 1, '\0'); // EVP_EncodeBlock adds a NUL
    // EVP_EncodeBlock takes an int length: encode in chunks of whole groups.
    constexpr std::size_t chunk = 3 * 1024 * 1024;
    std::size_t in = 0, pos = 0;
    while (in < bytes.size()) {
        const std::size_t n = std::min(chunk, bytes.size() - in);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[pos]),
                                            reinterpret_cast<const unsigned char*>(bytes.data() + in),
                                            static_cast<int>(n));
        pos += static_cast<std::size_t>(written);
        in += n;
    }
    out.resize(pos);
    return out;
}

} // namespace Corvane
