#pragma once

#include <string>
#include <vector>

// The licence-plate text of the AI search filter, as a wildcard pattern
// matched against the whole plate, case-sensitive: "*" any run of
// characters, "?" one character, "[...]" one character of a set ("a-z"
// ranges, a leading "!" or "^" negates, a "]" right after the opening
// bracket is a member). A text without "*" matches plates that contain it
// anywhere ("12" keeps "AB123"); with one it is taken as written ("12*"
// wants the plate to begin with "12"). An empty text matches every plate.
//
// Operators type this text, so nothing in it is an error: a "[" that is
// never closed stands for itself. Matching takes time in proportion to
// pattern length x plate length at worst, whatever the pattern.
class LicensePlatePattern
{
public:
    explicit LicensePlatePattern(const std::string& typedText);

    bool matches(const std::string& plate) const;

private:
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    struct Range
    {
        char32_t first;
        char32_t last;
    };
    struct Token
    {
        Kind kind = Kind::Literal;
        char32_t literal = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool tokenMatches(const Token& token, char32_t c) const;

    std::vector<Token> m_tokens;
};
