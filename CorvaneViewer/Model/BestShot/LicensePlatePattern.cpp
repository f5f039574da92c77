/*
 * Turns the typed text into a list of tokens once, in the constructor, and then walks plates
 * against that list in matches. Both sides are compared as Unicode code points, so "?" or a set
 * takes one whole code point however many bytes it has in UTF-8. tokenMatches judges a single code
 * point, while runs are handled by matches alone.
 */
#include "LicensePlatePattern.h"

#include <QString>
#include <QVector>

#include <cstddef>
#include <utility>

namespace {

std::vector<char32_t> CodePoints(const std::string& utf8)
{
    const QVector<uint> ucs4 = QString::fromStdString(utf8).toUcs4();
    return std::vector<char32_t>(ucs4.begin(), ucs4.end());
}

} // namespace

LicensePlatePattern::LicensePlatePattern(const std::string& typedText)
{
    std::vector<char32_t> pattern = CodePoints(typedText);
    bool hasStar = false;
    for (char32_t c : pattern)
        hasStar = hasStar || c == U'*';
    // "12" becomes "*12*". An empty text becomes "**", which folds into one run and matches every
    // plate, the empty one included.
    if (!hasStar) {
        pattern.insert(pattern.begin(), U'*');
        pattern.push_back(U'*');
    }

    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Token token;
        const char32_t c = pattern[i];
        if (c == U'*') {
            if (!m_tokens.empty() && m_tokens.back().kind == Kind::AnyRun)
                continue; // "**" is "*"
            token.kind = Kind::AnyRun;
        } else if (c == U'?') {
            token.kind = Kind::AnyOne;
        } else if (c == U'[') {
            // Find the closing bracket; a "]" first in the set is a member.
            std::size_t j = i + 1;
            if (j < pattern.size() && (pattern[j] == U'!' || pattern[j] == U'^'))
                ++j;
            const std::size_t membersBegin = j;
            // In "[]A]" the first "]" is skipped here, so the set holds "]" and "A".
            if (j < pattern.size() && pattern[j] == U']')
                ++j;
            while (j < pattern.size() && pattern[j] != U']')
                ++j;
            if (j >= pattern.size()) {
                // i stays on the bracket, so the text after it is read as ordinary tokens.
                token.literal = c; // never closed: the bracket itself
            } else {
                token.kind = Kind::Set;
                token.negated = membersBegin != i + 1;
                for (std::size_t k = membersBegin; k < j; ++k) {
                    // A "-" makes a range only with a member on both sides: "[A-C]" is one range,
                    // "[A-]" holds "A" and "-". A reversed range such as "C-A" matches nothing.
                    if (k + 2 < j && pattern[k + 1] == U'-') {
                        token.ranges.push_back({pattern[k], pattern[k + 2]});
                        k += 2;
                    } else {
                        token.ranges.push_back({pattern[k], pattern[k]});
                    }
                }
                // Moves to the closing bracket; the loop's own step passes it.
                i = j;
            }
        } else {
            token.literal = c;
        }
        m_tokens.push_back(std::move(token));
    }
}

bool LicensePlatePattern::tokenMatches(const Token& token, char32_t c) const
{
    switch (token.kind) {
    case Kind::Literal:
        return token.literal == c;
    case Kind::AnyOne:
        return true;
    case Kind::Set: {
        bool inSet = false;
        for (const Range& range : token.ranges)
            inSet = inSet || (c >= range.first && c <= range.last);
        // For "[!0-9]" and "5", inSet and negated are both true, so the answer is false.
        return inSet != token.negated;
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool LicensePlatePattern::matches(const std::string& plate) const
{
    // Greedy matching that returns to the last "*" on a mismatch: each "*"
    // only ever moves forward, so no pattern can make this exponential.
    const std::vector<char32_t> text = CodePoints(plate);
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starToken = m_tokens.size(); // none yet
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < m_tokens.size() && m_tokens[p].kind == Kind::AnyRun) {
            starToken = p++;
            starText = t;
        } else if (p < m_tokens.size() && tokenMatches(m_tokens[p], text[t])) {
            ++p;
            ++t;
        } else if (starToken != m_tokens.size()) {
            // Lets the last run swallow one more code point and tries again behind it. With "*12*"
            // and "AB123", the run takes "A", then "B", before "1" and "2" match.
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Runs left at the end match nothing at all; another leftover token means the plate was too
    // short.
    while (p < m_tokens.size() && m_tokens[p].kind == Kind::AnyRun)
        ++p;
    return p == m_tokens.size();
}
