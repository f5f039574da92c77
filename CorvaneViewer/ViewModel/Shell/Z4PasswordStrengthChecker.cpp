#include "Z4PasswordStrengthChecker.h"

#include <Define/CorvanePasswordStrength.h>
#include <Log.h>

#include <QRegularExpression>

#include <algorithm>

using Strength = CorvaneViewerDefine::CorvanePasswordStrength;

Z4PasswordStrengthChecker* Z4PasswordStrengthChecker::instance()
{
    static Z4PasswordStrengthChecker* const checker = new Z4PasswordStrengthChecker();
    return checker;
}

QStringList Z4PasswordStrengthChecker::defaultForbiddenWords()
{
    return {QStringLiteral("Z4Holdings"), QStringLiteral("Z4")};
}

Z4PasswordStrengthChecker::Z4PasswordStrengthChecker(QObject* parent, QStringList forbiddenWords)
    : QObject(parent)
{
    for (const QString& word : forbiddenWords)
        m_forbiddenWords.append(word.toUtf8().toLower());
    const QList<QByteArray> rows = {
        "`1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./",
        "~!@#$%^&*()_+", "QWERTYUIOP{}|", "ASDFGHJKL:", "ZXCVBNM<>?",
    };
    m_keyboardRows = rows;
    for (QByteArray row : rows) {
        std::reverse(row.begin(), row.end());
        m_keyboardRows.append(row);
    }
}

uint Z4PasswordStrengthChecker::getPasswordLevel(QString id, QString password)
{
    m_id = id.toUtf8();
    m_password = password.toUtf8();
    m_length = m_password.size();

    if (m_password == m_id)
        return Strength::Z4SameAsID;
    if (m_length < 8)
        return Strength::LengthUnderEight;

    int classes = 0;
    for (const char* pattern : {"\\d+", "[A-Z]+", "[a-z]+", "[^A-Za-z0-9]+"})
        classes += QRegularExpression(QLatin1String(pattern)).match(password).hasMatch() ? 1 : 0;
    if (m_length < 10 && classes < 3)
        return Strength::LengthUnderTenAndNoSymbols;
    if (m_length >= 10 && classes < 2)
        return Strength::Z4LengthOverTenWithNoCombi;

    const auto byte = [this](int i) { return static_cast<unsigned char>(m_password[i]); };
    for (int i = 0; i + 2 < m_length; ++i) {
        if (byte(i + 1) == static_cast<unsigned char>(byte(i) + 1)
            && byte(i + 2) == static_cast<unsigned char>(byte(i + 1) + 1))
            return Strength::ConsecutiveValue;
    }
    for (int i = 0; i + 2 < m_length; ++i) {
        if (byte(i + 1) == static_cast<unsigned char>(byte(i) - 1)
            && byte(i + 2) == static_cast<unsigned char>(byte(i + 1) - 1))
            return Strength::ConsecutiveValue;
    }
    for (int i = 0; i + 2 < m_length; ++i) {
        if (byte(i) == byte(i + 1) && byte(i + 1) == byte(i + 2))
            return Strength::RepeatedValue;
    }
    if (hasKeyboardRun())
        return Strength::Z4KeyboardConsecutiveValueContains;

    const QByteArray lower = m_password.toLower();
    for (const QByteArray& word : m_forbiddenWords) {
        if (!word.isEmpty() && lower.contains(word))
            return Strength::Z4ForbiddenWordContains;
    }
    CLOG_DEBUG(Corvane::LogTag::None, "Z4PasswordStrengthChecker::getPasswordLevel SUCCESS");
    return Strength::Success;
}

bool Z4PasswordStrengthChecker::hasKeyboardRun() const
{
    for (int i = 0; i + 2 < m_length; ++i) {
        const QByteArray window = m_password.mid(i, 3);
        QByteArray reversed = window;
        std::reverse(reversed.begin(), reversed.end());
        for (const QByteArray& row : m_keyboardRows) {
            if (row.contains(window) || row.contains(reversed))
                return true;
        }
    }
    return false;
}
