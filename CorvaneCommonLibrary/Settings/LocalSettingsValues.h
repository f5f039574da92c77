#pragma once

#include <QString>
#include <QStringList>

namespace Corvane {

// The values of the five groups of the viewer's settings file ("Login",
// "Main", "Device", "Event", "Update"), each initialised to the value the
// program takes when its key is absent. The recording folder's default
// depends on the environment and is filled in by QLocalSettings.
struct LocalSettingsValues
{
    // Login
    QString id;
    QString password; // plain, in memory only; the file holds its cipher text
    bool hashPassword = false;
    bool savePassword = false;
    bool autoLogin = false;
    bool licenseAgreed = false;
    bool collectingAgreed = false;
    bool statisticsTest = false;

    // Main
    QString language = QStringLiteral("English-USA");
    QString localRecordingPath;
    int localRecordingTime = 5;     // minutes
    int localRecordingFormat = 0;   // 0 Matroska, 1 the export container
    int liveBufferLength = 100;     // ms; 0 turns live buffering off
    int liveVideoLossTimeout = 10000; // ms
    int playVideoLossTimeout = 3000;  // ms
    int maxLayoutVideoItems = 64;
    int maxLayoutWebItems = 8;
    int mediaReconnectPeriod = 10; // seconds
    bool dpiPassThrough = true;
    bool autoStart = false;
    bool useHwDecoding = true;
    bool useController = false;
    // The USB vendor id of the PTZ keyboard maker's own keyboards (product
    // 0x2001); 0 leaves them out. Set by hand in the file, never written.
    int controllerVendorId = 0;
    int intelQuickSync = 8;
    int nvidiaCuvid = 16;
    int videoToolbox = 0;
    bool displayOsd = true;
    bool displayVideoStatus = false;
    int z4SipDaemonPort = 17987;
    bool sortByChannelNumber = false;
    int liveSnapShotDuration = 30;
    bool useOpenGLES = true;
    bool enableSearch = true;
    bool enableBookmark = true;
    bool enableFisheye = true;
    bool enableThumbnail = true;
    int maxAutoHighProfileCount = 4;

    // Device
    QString autoRegisterId;
    QString autoRegisterPassword; // plain, in memory only
    bool autoRegister = false;

    // Event
    bool eventTestVisible = false;
    int maxEventCount = 1000;
    QString eventTestDeviceId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    QString eventTestCameraId = QStringLiteral("1");
    // Categories switched off; "none" is stored as one empty entry.
    QStringList eventNotifications = QStringList{QString()};
    bool eventNotificationShowAll = true;
    bool systemNotificationShowAll = true;

    // Update
    QString updateServerURL = QStringLiteral("https://update.corvane.example/Software/CorvaneViewer/");
    QString updateServerInfoFile = QStringLiteral("UpgradeHistory.info");
    bool useUpdateCheck = true;
    QString deviceUpdateServerURL = QStringLiteral("https://update.corvane.example/FW/");
    int checkUpdateServerInterval = 86400; // seconds

    // A PEM file of certificate authorities trusted besides the system's,
    // by every TLS client of the program's own (update server, mail, LDAP);
    // empty: the system's alone.
    QString extraTrustedCaFile;
};

} // namespace Corvane
