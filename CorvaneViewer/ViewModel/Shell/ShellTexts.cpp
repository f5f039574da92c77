#include "ShellTexts.h"

#include <Define/CorvaneLoginErrorCode.h>
#include <Define/CorvanePasswordStrength.h>
#include <Utility/PathUtility.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace {

struct AlarmText
{
    const char* type;
    const char* title;
    const char* message;
};

const char* const kOverload = QT_TRANSLATE_NOOP(
    "CorvaneLinguist",
    "The system has been overloaded. Limit the number of users remotely monitoring in the web viewer or VMS. Or, "
    "adjust the number of channels playing remotely or in storage device.");
const char* const kTrafficOverload = QT_TRANSLATE_NOOP(
    "CorvaneLinguist",
    "The amount of data has exceeded the transfer bandwidth of the device during remote transfer. Some of the "
    "channels will be played in I-frame. Reduce the number of users or channels that are monitored.");

// clang-format off
const AlarmText kAlarmTexts[] = {
    {"SystemEvent.DualSMPSFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "Dual power system failure"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Power failure occurred. Check the power LED.")},
    {"SystemEvent.FanError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Fan error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "A fan is not working correctly. Check the fan connection.")},
    {"SystemEvent.CPUFanError", QT_TRANSLATE_NOOP("CorvaneLinguist", "CPU fan error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The CPU fan is not working correctly. Check the CPU fan connection.")},
    {"SystemEvent.FrameFanError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Frame fan error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The frame fan is not working correctly. Check the frame fan connection.")},
    {"SystemEvent.LeftFanError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Left fan error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The left fan is not working correctly. Check the left fan connection.")},
    {"SystemEvent.RightFanError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Right fan error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The right fan is not working correctly. Check the right fan connection.")},
    {"SystemEvent.HDDFull", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disk full"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The video cannot be saved because the disk is full. Check the disk status.")},
    {"SystemEvent.SDFull", QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card full"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The video cannot be saved because the SD card is full. Check the SD card status.")},
    {"SDFull", QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card full"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The video cannot be saved because the SD card is full. Check the SD card status.")},
    {"SystemEvent.NASFull", QT_TRANSLATE_NOOP("CorvaneLinguist", "NAS full"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The video cannot be saved because the NAS is full. Check the NAS status.")},
    {"SystemEvent.HDDNone", QT_TRANSLATE_NOOP("CorvaneLinguist", "No disk"), QT_TRANSLATE_NOOP("CorvaneLinguist", "No HDD connected. Check the device.")},
    {"SystemEvent.HDDFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disk recording error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "HDD failure occurred. Check the HDD status.")},
    {"SystemEvent.SDFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card recording error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card failure occurred. Check the SD card status.")},
    {"SystemEvent.NASFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "NAS recording error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "NAS failure occurred. Check the NAS status.")},
    {"SDFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card recording error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "SD card failure occurred. Check the SD card status.")},
    {"SystemEvent.HDDError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disk error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "HDD failure occurred. Check the HDD status.")},
    {"SystemEvent.RAIDDegrade", QT_TRANSLATE_NOOP("CorvaneLinguist", "RAID degraded"), QT_TRANSLATE_NOOP("CorvaneLinguist", "HDD failure occurred in the RAID array. Check the HDD status.")},
    {"SystemEvent.RAIDRebuildStart", QT_TRANSLATE_NOOP("CorvaneLinguist", "RAID rebuilding"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Recovering the Degrade status array in RAID.")},
    {"SystemEvent.RAIDFail", QT_TRANSLATE_NOOP("CorvaneLinguist", "RAID error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "RAID array not available due to a disc error or RAID configuration error. Check the RAID status.")},
    {"SystemEvent.iSCSIDisconnect", QT_TRANSLATE_NOOP("CorvaneLinguist", "iSCSI disconnected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Check the iSCSI connection status.")},
    {"SystemEvent.NASDisconnect", QT_TRANSLATE_NOOP("CorvaneLinguist", "NAS disconnected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Check the NAS connection status.")},
    {"SystemEvent.RecordFiltering", QT_TRANSLATE_NOOP("CorvaneLinguist", "Allowed bitrate exceeded"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The amount of data storable by each channel exceeded, and only I-frame will be stored. Check the save settings.")},
    {"SystemEvent.RecordingError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Recording error"), QT_TRANSLATE_NOOP("CorvaneLinguist", "An error on saving video due to camera errors. Check the camera status.")},
    {"SystemEvent.CpuOverload", QT_TRANSLATE_NOOP("CorvaneLinguist", "CPU overload"), kOverload},
    {"SystemEvent.NetTxTrafficOverflow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Retransmission overload"), kTrafficOverload},
    {"SystemEvent.NetCamTrafficOverFlow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Network traffic overload"), kTrafficOverload},
    {"SystemEvent.VPUError", QT_TRANSLATE_NOOP("CorvaneLinguist", "VPU error"), kOverload},
    {"SystemEvent.MemoryError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Memory error"), kOverload},
    {"SystemEvent.NewFWAvailable", QT_TRANSLATE_NOOP("CorvaneLinguist", "Latest firmware available"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The latest software on the update server. Upgrade to the latest version.")},
    {"SystemEvent.CoreService.DeviceConnected", QT_TRANSLATE_NOOP("CorvaneLinguist", "Connected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Connected to device.")},
    {"SystemEvent.CoreService.DeviceDisconnectedByService", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disconnected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Disconnected by the user.")},
    {"SystemEvent.CoreService.DeviceDisconnectedWithError", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disconnected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Disconnected")},
    {"SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized", QT_TRANSLATE_NOOP("CorvaneLinguist", "Disconnected"), QT_TRANSLATE_NOOP("CorvaneLinguist", "There was a problem with your device credentials. Please check the device credentials.")},
    {"SystemEvent.CoreService.DeviceDisconnectedWithRestriction", QT_TRANSLATE_NOOP("CorvaneLinguist", "Connection finished"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Video monitoring has stopped due to network instability.")},
    {"SystemEvent.CoreService.FirmwareUpgrade", QT_TRANSLATE_NOOP("CorvaneLinguist", "Firmware upgrade"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Firmware upgrade in progress. Video monitoring is not possible during the upgrade.")},
    {"AlarmInput", QT_TRANSLATE_NOOP("CorvaneLinguist", "Alarm input"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Alarm input occurred.")},
    {"SystemEvent.UpdateSoftware", QT_TRANSLATE_NOOP("CorvaneLinguist", "Upgrade Corvane Viewer"), QT_TRANSLATE_NOOP("CorvaneLinguist", "You can download and install the latest version of Corvane Viewer.")},
    {"SystemEvent.IFrameMode", QT_TRANSLATE_NOOP("CorvaneLinguist", "CPU usage increased (play I-frames)"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Frame skipping may occur due to increased CPU usage. Reduce the number of channels being played.")},
    {"SystemEvent.FullFrameMode", QT_TRANSLATE_NOOP("CorvaneLinguist", "CPU usage stabilized (play all frames)"), QT_TRANSLATE_NOOP("CorvaneLinguist", "CPU usage stabilized. You can play all frames.")},
    {"SystemEvent.DataNotSaved", QT_TRANSLATE_NOOP("CorvaneLinguist", "Data cannot be saved"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The program cannot save its data (logs, audit entries or settings). Check that the data folder can be written and that the disk has free space.")},
    {"SystemEvent.DevicePasswordExpiry", QT_TRANSLATE_NOOP("CorvaneLinguist", "Device password expired"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The device password has expired. Set a new password.")},
    {"SystemEvent.CoreService.DeviceAccountDeleted", QT_TRANSLATE_NOOP("CorvaneLinguist", "Delete device account"), QT_TRANSLATE_NOOP("CorvaneLinguist", "The device account has been deleted.")},
};
// clang-format on

const AlarmText* FindAlarm(const QString& alarmType)
{
    const QByteArray type = alarmType.toUtf8();
    for (const AlarmText& text : kAlarmTexts) {
        if (std::strcmp(text.type, type.constData()) == 0)
            return &text;
    }
    return nullptr;
}

QString Tr(const char* source)
{
    return QCoreApplication::translate("CorvaneLinguist", source);
}

} // namespace

ShellTexts::ShellTexts(QObject* parent)
    : QObject(parent)
{
}

QString ShellTexts::alarmTitle(const QString& alarmType)
{
    const AlarmText* text = FindAlarm(alarmType);
    return text ? Tr(text->title) : typeText(alarmType);
}

QString ShellTexts::alarmMessage(const QString& alarmType)
{
    const AlarmText* text = FindAlarm(alarmType);
    return text ? Tr(text->message) : typeText(alarmType);
}

QString ShellTexts::typeText(const QString& alarmType)
{
    // A type of its own has no title and message here: it shows the
    // catalogue's words for its name (the name itself where there are none).
    const QByteArray key = alarmType.toUtf8();
    const QString text = Tr(key.constData());
    return text.isEmpty() ? alarmType : text;
}

QString ShellTexts::passwordRatingText(int rating, bool z4Edition)
{
    using Strength = CorvaneViewerDefine::CorvanePasswordStrength;
    const char* const available = QT_TRANSLATE_NOOP("CorvaneLinguist", "This password is available.");
    if (z4Edition) {
        switch (rating) {
        case Strength::LengthUnderEight:
            return Tr(QT_TRANSLATE_NOOP(
                "CorvaneLinguist",
                "For security, set the password to at least 8 characters in alphabet uppercases / alphabet lowercases "
                "/ number / special characters. More than 10 characters must be set with 2 or more combinations, and "
                "less than 10 characters must be set 3 or more combinations."));
        case Strength::LengthUnderTenAndNoSymbols:
            return Tr(QT_TRANSLATE_NOOP(
                "CorvaneLinguist",
                "8 or more characters: Combination of alphabet, number and special character(Ex.!@#$%^)"));
        case Strength::RepeatedValue:
            return Tr(QT_TRANSLATE_NOOP(
                "CorvaneLinguist",
                "3 or more contiguous or repeated string characters and key arrangement are not allowed."));
        case Strength::ConsecutiveValue:
            return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist",
                                        "Please don't use more than 3 characters. (Characters with sequential like "
                                        "abc, 123, 321, !@# etc, are not allowed)"));
        default:
            return Tr(available);
        }
    }
    const char* const underTen = QT_TRANSLATE_NOOP(
        "CorvaneLinguist",
        "For 8 to 9 characters, it should be a combination of at least three of the following: alphabets (case "
        "sensitive), numbers, or special characters.");
    switch (rating) {
    case Strength::Blank:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please enter password."));
    case Strength::NoNumbers:
        return Tr(QT_TRANSLATE_NOOP(
            "CorvaneLinguist",
            "For 10 letters or more, it should be a combination of at least two of the following: alphabets (case "
            "sensitive), numbers, or special characters."));
    case Strength::LengthUnderEight:
    case Strength::LengthUnderTenAndNoSymbols:
        return Tr(underTen);
    case Strength::RepeatedValue:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist",
                                    "The string uses the same character four or more times in a row (e.g. 1111, aaaa)."));
    case Strength::ConsecutiveValue:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist",
                                    "The string uses four or more consecutive characters (e.g. 1234, abcd)."));
    default:
        return Tr(available);
    }
}

QString ShellTexts::settingsDamagedText(const QString& file, const QString& keptAs)
{
    if (keptAs.isEmpty())
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist",
                                    "The settings file %1 is damaged. The settings it held are lost and start anew."))
            .arg(QDir::toNativeSeparators(file));
    return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "The settings file %1 is damaged and was kept as %2. The settings "
                                                   "it held are lost and start anew."))
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(keptAs));
}

QString ShellTexts::settingsEmptyText(const QString& file)
{
    return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "The settings file %1 is empty. The settings start anew."))
        .arg(QDir::toNativeSeparators(file));
}

QString ShellTexts::loginErrorText(int loginErrorCode, int lockedSeconds)
{
    using Code = CorvaneViewerDefine::CorvaneLoginErrorCode;
    switch (loginErrorCode) {
    case Code::AccountBlocked:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist",
                                    "The user account has been locked. Please try again in %1 second(s)."))
            .arg(lockedSeconds);
    case Code::LdapConnectionFailed:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "Connection to LDAP server is failed."));
    case Code::DataFileUnreadable:
        // The file is left as it is, for the user to move aside or restore.
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "The data file cannot be opened: %1"))
            .arg(QDir::toNativeSeparators(Corvane::GetAppDocumentsPath() + QStringLiteral("/management.sqlite")));
    default:
        return Tr(QT_TRANSLATE_NOOP("CorvaneLinguist", "Invalid ID or password."));
    }
}
