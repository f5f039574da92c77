#pragma once

#include <QObject>
#include <QString>

// The interface texts the shell's screens show for a value: titles and
// messages of system alarm types, the verdicts of the password rules and
// the login errors. One place for each conversion, so the screens show the
// same words and tests can read them without a window. Sources of the
// translation context "CorvaneLinguist". Registered for QML as the
// singleton ShellTexts of "Corvane.Shell".
class ShellTexts : public QObject
{
    Q_OBJECT

public:
    explicit ShellTexts(QObject* parent = nullptr);

    // An alarm type without a title and message of its own shows the
    // catalogue's words for its name for both (its name where there are none).
    Q_INVOKABLE static QString alarmTitle(const QString& alarmType);
    Q_INVOKABLE static QString alarmMessage(const QString& alarmType);
    // What the first-run screen shows for a rating of the standard or the
    // Z4 rules; a rating without its own text shows "This password is
    // available.".
    Q_INVOKABLE static QString passwordRatingText(int rating, bool z4Edition = false);
    // What the login screen shows for a CorvaneLoginErrorCode value.
    Q_INVOKABLE static QString loginErrorText(int loginErrorCode, int lockedSeconds = 0);
    // The agreement screen's note when the settings file could not be read:
    // the file, and where the damaged one was kept (empty: left in place).
    static QString settingsDamagedText(const QString& file, const QString& keptAs);
    // Why the agreement shows again after a start that found the settings
    // file empty.
    static QString settingsEmptyText(const QString& file);

private:
    static QString typeText(const QString& alarmType);
};
