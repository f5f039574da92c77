#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

// The system's standard password rules. Rates a password that an operator
// types (first-run administrator, new users, device passwords) with a value
// of CorvaneViewerDefine::CorvanePasswordStrength; exportPasswordTest is the
// looser rule for the passwords of exported files. Keeps nothing between
// calls. One process-wide instance, published as "passwordStrengthChecker".
class PasswordStrengthChecker : public QObject
{
    Q_OBJECT

public:
    static PasswordStrengthChecker* instance();

    explicit PasswordStrengthChecker(QObject* parent = nullptr);
    ~PasswordStrengthChecker() override;

    Q_INVOKABLE int test(QString password) const;
    Q_INVOKABLE bool exportPasswordTest(QString password) const;

    static constexpr int MinimumLength = 8;
    static constexpr int TwoClassesLength = 10;
    static constexpr int RepeatRun = 4;
    static constexpr int ConsecutiveRun = 4;

private:
    bool isSpecial(QChar c) const;
    bool hasRepeatedRun(const QString& password) const;
    bool hasConsecutiveRun(const QString& password) const;

    const QRegularExpression m_digit;
    const QRegularExpression m_letter;
    const QRegularExpression m_upper;
    const QRegularExpression m_lower;
    const QString m_specials;
};
