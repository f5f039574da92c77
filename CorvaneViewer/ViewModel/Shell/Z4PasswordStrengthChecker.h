#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The stricter password rules of the Z4 customer edition, applied by that
// edition's add-user screen: no password equal to the id, no three
// ascending, descending or equal bytes, no three neighbouring keys of a US
// keyboard row, no forbidden word. Rates the UTF-8 bytes of what was typed.
// One process-wide instance, published as "z4PasswordStrengthChecker".
class Z4PasswordStrengthChecker : public QObject
{
    Q_OBJECT

public:
    static Z4PasswordStrengthChecker* instance();
    // The customer's parent company and the edition's own name.
    static QStringList defaultForbiddenWords();

    explicit Z4PasswordStrengthChecker(QObject* parent = nullptr, QStringList forbiddenWords = defaultForbiddenWords());

    Q_INVOKABLE uint getPasswordLevel(QString id, QString password);

private:
    bool hasKeyboardRun() const;

    QList<QByteArray> m_forbiddenWords;
    QList<QByteArray> m_keyboardRows;
    // The rating under way; nothing of it influences the next call.
    QByteArray m_id;
    QByteArray m_password;
    int m_length = 0;
};
