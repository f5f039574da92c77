// The plate text of the AI filter as typed by an operator: contained text,
// explicit wildcards, sets, and texts that are not well-formed patterns.

#include "LicensePlatePattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PlateCase
{
    const char* typed;
    const char* plate;
    bool matches;
};

class LicensePlatePatternTest : public ::testing::TestWithParam<PlateCase>
{
};

TEST_P(LicensePlatePatternTest, MatchesTheWholePlate)
{
    const PlateCase& c = GetParam();
    EXPECT_EQ(LicensePlatePattern(c.typed).matches(c.plate), c.matches) << c.typed << " ~ " << c.plate;
}

INSTANTIATE_TEST_SUITE_P(Cases, LicensePlatePatternTest, ::testing::Values(
    PlateCase{"", "AB123", true},          // empty text keeps every plate
    PlateCase{"", "", true},
    PlateCase{"12", "AB123", true},        // no star: contained anywhere
    PlateCase{"12", "AB132", false},
    PlateCase{"12*", "AB123", false},      // a star: taken as written
    PlateCase{"12*", "123AB", true},
    PlateCase{"*23", "AB123", true},
    PlateCase{"AB?23", "AB123", true},
    PlateCase{"AB?23", "AB23", false},
    PlateCase{"ab", "AB123", false},       // case counts
    PlateCase{"[A-C]B1", "AB123", true},
    PlateCase{"[!A]B1", "AB123", false},
    PlateCase{"[^X]B1", "AB123", true},
    PlateCase{"[]]", "A]1", true},         // "]" first in a set is a member
    PlateCase{"[", "AB123", false},        // a lone "[" is the bracket itself
    PlateCase{"[", "AB[123", true},
    PlateCase{"[12", "AB[123", true},
    PlateCase{"12[", "AB123", false},
    PlateCase{"*[*", "x[y", true},
    PlateCase{"**", "anything", true},
    PlateCase{"*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    PlateCase{"\xEC\x84\x9C\xEC\x9A\xB8", "12\xEC\x84\x9C\xEC\x9A\xB8" "3456", true}, // Hangul plate
    PlateCase{"?3", "\xEC\x84\x9C" "3", true}),                                  // "?" is one character
    [](const ::testing::TestParamInfo<PlateCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
