#include "PasswordStrengthChecker.h"

#include <Define/CorvanePasswordStrength.h>
#include <Log.h>

using Strength = CorvaneViewerDefine::CorvanePasswordStrength;

PasswordStrengthChecker* PasswordStrengthChecker::instance()
{
    static PasswordStrengthChecker* const checker = new PasswordStrengthChecker();
    return checker;
}

PasswordStrengthChecker::PasswordStrengthChecker(QObject* parent)
    : QObject(parent)
    , m_digit(QStringLiteral("[0-9]+"))
    , m_letter(QStringLiteral("[a-zA-Z]+"))
    , m_upper(QStringLiteral("[A-Z]+"))
    , m_lower(QStringLiteral("[a-z]+"))
    , m_specials(QStringLiteral("~!@#$%^&*()_+`-=,./;'[]\\<>?:\"{}|"))
{
    CLOG_DEBUG(Corvane::LogTag::None, "PasswordChecker()");
}

PasswordStrengthChecker::~PasswordStrengthChecker()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~PasswordChecker()");
}

bool PasswordStrengthChecker::isSpecial(QChar c) const
{
    return m_specials.contains(c);
}

int PasswordStrengthChecker::test(QString password) const
{
    if (password.isEmpty())
        return Strength::Blank;
    const int length = password.size();
    if (length < MinimumLength)
        return Strength::LengthUnderEight;

    int classes = 0;
    classes += password.contains(m_upper) ? 1 : 0;
    classes += password.contains(m_lower) ? 1 : 0;
    classes += password.contains(m_digit) ? 1 : 0;
    bool special = false;
    for (const QChar c : password)
        special = special || isSpecial(c);
    classes += special ? 1 : 0;

    if (length < TwoClassesLength && classes < 3)
        return Strength::LengthUnderTenAndNoSymbols;
    if (length >= TwoClassesLength && classes < 2)
        return Strength::NoNumbers;
    if (hasRepeatedRun(password))
        return Strength::RepeatedValue;
    if (hasConsecutiveRun(password))
        return Strength::ConsecutiveValue;
    return Strength::Success;
}

bool PasswordStrengthChecker::hasRepeatedRun(const QString& password) const
{
    int run = 1;
    for (int i = 1; i < password.size(); ++i) {
        run = password[i] == password[i - 1] ? run + 1 : 1;
        if (run >= RepeatRun)
            return true;
    }
    return false;
}

bool PasswordStrengthChecker::hasConsecutiveRun(const QString& password) const
{
    // Runs of special characters whose codes happen to follow each other
    // (# $ % &) are not what the rule is about: only letters and digits count.
    for (int i = 0; i + ConsecutiveRun <= password.size(); ++i) {
        const ushort c0 = password[i].unicode();
        const ushort c1 = password[i + 1].unicode();
        const ushort c2 = password[i + 2].unicode();
        const ushort c3 = password[i + 3].unicode();
        const bool ascending = c1 == c0 + 1 && c2 == c1 + 1 && c3 == c2 + 1 && !isSpecial(password[i])
                               && !isSpecial(password[i + 1]) && !isSpecial(password[i + 2]);
        const bool descending = c2 == c3 + 1 && c1 == c2 + 1 && c0 == c1 + 1 && !isSpecial(password[i + 3])
                                && !isSpecial(password[i + 2]) && !isSpecial(password[i + 1]);
        if (ascending || descending)
            return true;
    }
    return false;
}

bool PasswordStrengthChecker::exportPasswordTest(QString password) const
{
    return !password.isEmpty() && password.size() >= MinimumLength && password.contains(m_letter)
           && password.contains(m_digit);
}
