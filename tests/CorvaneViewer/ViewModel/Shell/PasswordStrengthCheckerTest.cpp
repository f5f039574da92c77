// The standard and the Z4 password rules, one table each.

#include <PasswordStrengthChecker.h>
#include <Z4PasswordStrengthChecker.h>

#include <Define/CorvanePasswordStrength.h>

#include <gtest/gtest.h>

namespace {

using S = CorvaneViewerDefine::CorvanePasswordStrength;

struct Case
{
    const char* password;
    int expected;
};

TEST(PasswordStrengthChecker, RatesByTheFirstRuleThatHits)
{
    const Case cases[] = {
        {"", S::Blank},
        {"Ab1!xyz", S::LengthUnderEight},             // seven characters of all four classes
        {"abcd1357", S::LengthUnderTenAndNoSymbols},  // eight: lower-case and digits only
        {"qwerty135", S::LengthUnderTenAndNoSymbols}, // nine, two classes
        {"kqmzrtvwpx", S::NoNumbers},                 // ten lower-case letters
        {"KQMZRTVWPXLN", S::NoNumbers},
        {"Ab1!xxxxz", S::RepeatedValue},              // nine, all classes, four equal letters
        {"Ab!x1234z", S::ConsecutiveValue},           // 1 2 3 4
        {"Ab!x4321z", S::ConsecutiveValue},           // 4 3 2 1
        {"Qp!abcdZ7", S::ConsecutiveValue},           // a b c d
        {"Q7!#$%&zp", S::Success},                    // # $ % & ascend but are special characters
        {"Ab1!x9Qz", S::Success},                     // eight, all classes, no runs
        {"kq mz 7r tv", S::Success},                  // spaces count for no class; two classes at ten
        {"pass word1", S::Success},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", S::NoNumbers}, // non-ASCII letters: no class
    };
    PasswordStrengthChecker checker;
    for (const Case& c : cases)
        EXPECT_EQ(checker.test(QString::fromUtf8(c.password)), c.expected) << c.password;
    EXPECT_EQ(checker.test(QString()), S::Blank);
}

TEST(PasswordStrengthChecker, ExportPasswordsNeedEightWithALetterAndADigit)
{
    const std::pair<const char*, bool> cases[] = {
        {"abcdefgh", false}, {"abcdefg1", true}, {"1234567a", true},
        {"12345678", false}, {"abc12", false},   {"", false},
    };
    PasswordStrengthChecker checker;
    for (const auto& [password, expected] : cases)
        EXPECT_EQ(checker.exportPasswordTest(QString::fromUtf8(password)), expected) << password;
}

TEST(Z4PasswordStrengthChecker, RatesTheUtf8Bytes)
{
    struct Z4Case
    {
        const char* id;
        const char* password;
        int expected;
    };
    const Z4Case cases[] = {
        {"operator7", "operator7", S::Z4SameAsID},
        {"op", "Ab1!x", S::LengthUnderEight},
        {"op", "kqmz7r5t", S::LengthUnderTenAndNoSymbols}, // eight bytes, two classes
        {"op", "kqmz7r5tv", S::LengthUnderTenAndNoSymbols},
        {"op", "kqmzrtvwpx", S::Z4LengthOverTenWithNoCombi},
        {"op", "Kq!zabc7Pm", S::ConsecutiveValue},          // a b c
        {"op", "Kq!zzyx7Pm", S::ConsecutiveValue},          // z y x
        {"op", "Kq!7mmm9Pa", S::RepeatedValue},
        {"op", "Kq!7mm 9Pa", S::Success},                   // two equal letters and a space: no run
        {"op", "Kq!7wer9Pa", S::Z4KeyboardConsecutiveValueContains},
        {"op", "Kq!7rew9Pa", S::Z4KeyboardConsecutiveValueContains},
        {"op", "Kq!7z4m9Pa", S::Z4ForbiddenWordContains},   // "Z4" in lower case
        {"op", "Kq!7m9Pa#t", S::Success},
    };
    Z4PasswordStrengthChecker checker;
    for (const Z4Case& c : cases)
        EXPECT_EQ(checker.getPasswordLevel(QString::fromUtf8(c.id), QString::fromUtf8(c.password)), static_cast<uint>(c.expected))
            << c.password;
    // The same verdict on a first call of a fresh checker.
    EXPECT_EQ(Z4PasswordStrengthChecker().getPasswordLevel(QStringLiteral("admin1"), QStringLiteral("admin1")),
              static_cast<uint>(S::Z4SameAsID));
}

} // namespace
