// The words the login and first-run screens show for a verdict.

#include <ShellTexts.h>

#include <Define/CorvaneLoginErrorCode.h>
#include <Define/CorvanePasswordStrength.h>
#include <Utility/PathUtility.h>

#include <QDir>

#include <gtest/gtest.h>

namespace {

using Code = CorvaneViewerDefine::CorvaneLoginErrorCode;
using S = CorvaneViewerDefine::CorvanePasswordStrength;

TEST(ShellTexts, LoginErrorsWithTheLockOutSeconds)
{
    EXPECT_EQ(ShellTexts::loginErrorText(Code::InvalidIdOrPassword), QStringLiteral("Invalid ID or password."));
    EXPECT_EQ(ShellTexts::loginErrorText(Code::AccountBlocked, 31),
              QStringLiteral("The user account has been locked. Please try again in 31 second(s)."));
    EXPECT_EQ(ShellTexts::loginErrorText(Code::LdapConnectionFailed),
              QStringLiteral("Connection to LDAP server is failed."));
    // Unreadable data is not called a wrong password: the text names the file.
    EXPECT_EQ(ShellTexts::loginErrorText(Code::DataFileUnreadable),
              QStringLiteral("The data file cannot be opened: ")
                  + QDir::toNativeSeparators(Corvane::GetAppDocumentsPath() + QStringLiteral("/management.sqlite")));
}

TEST(ShellTexts, PasswordVerdictsOfBothEditions)
{
    const QString available = QStringLiteral("This password is available.");
    const QString underTen = QStringLiteral(
        "For 8 to 9 characters, it should be a combination of at least three of the following: alphabets (case "
        "sensitive), numbers, or special characters.");
    const std::tuple<int, bool, QString> cases[] = {
        {S::Success, false, available},
        {S::Blank, false, QStringLiteral("Please enter password.")},
        {S::NoNumbers, false,
         QStringLiteral("For 10 letters or more, it should be a combination of at least two of the following: "
                        "alphabets (case sensitive), numbers, or special characters.")},
        {S::LengthUnderEight, false, underTen},
        {S::LengthUnderTenAndNoSymbols, false, underTen},
        {S::RepeatedValue, false,
         QStringLiteral("The string uses the same character four or more times in a row (e.g. 1111, aaaa).")},
        {S::ConsecutiveValue, false,
         QStringLiteral("The string uses four or more consecutive characters (e.g. 1234, abcd).")},
        {S::Blank, true, available},
        {S::NoNumbers, true, available},
        {S::LengthUnderTenAndNoSymbols, true,
         QStringLiteral("8 or more characters: Combination of alphabet, number and special character(Ex.!@#$%^)")},
        {S::RepeatedValue, true,
         QStringLiteral("3 or more contiguous or repeated string characters and key arrangement are not allowed.")},
    };
    for (const auto& [rating, z4, text] : cases)
        EXPECT_EQ(ShellTexts::passwordRatingText(rating, z4), text) << rating << " z4 " << z4;
}

} // namespace
