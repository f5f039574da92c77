#pragma once

#include "Crypto/AesCipher.h"
#include "LocalSettingsValues.h"
#include "SettingsPassphrase.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>

namespace Corvane {

// The viewer's own settings of this computer, kept in "viewer_settings.ini"
// in the data folder. Values live in memory; the file is read and written
// only by the explicit operations, each through a settings object of its
// own, so a write has reached the file when the operation returns.
//
// The file is owner-only (0600): it holds the remembered login and the
// automatic-registration password, both as AES cipher text keyed by the
// machine's id (see SettingsPassphrase), never in clear. Only a password
// digest is remembered for the login: a typed password (a directory
// account's) is never written, so automatic login is for local accounts.
//
// GUI thread only.
class QLocalSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* FileName = "viewer_settings.ini";

    // Per-user window state: one group each, keyed by the login id. Layout
    // and PanelFlipList hold lists of string lists, the others string lists.
    enum class WindowGroup {
        DisplayOsd,
        DisplayVideoStatus,
        IsLinkedMode,
        IsMultiTimelineMode,
        IsThumbnailMode,
        Layout,
        PanelFlipList,
        Screen,
        TimelineHeight,
        ViewerModes,
        WindowPosition,
    };

    // Registers the types the file records by name: QList<QStringList> as
    // "viewer_settings" and QStringList as "qStringList", with stream
    // operators that read a damaged list without trusting its counts. The
    // constructor calls it; start-up calls it instead of registering them
    // itself (a later registration would replace the careful reader).
    static void registerSettingsTypes();
    // The settings file of this user: the data folder + "/viewer_settings.ini".
    static QString DefaultFilePath();
    // Default folder of local recordings: "<public>/Videos" when the
    // environment variable "public" is set, else the documents folder.
    static QString DefaultRecordingFolder();

    // Every value takes its default; nothing is read yet. machineIdPath is
    // where the machine's id is read from (tests point it elsewhere).
    explicit QLocalSettings(QString filePath, QSettings::Format format = QSettings::IniFormat,
                            QObject* parent = nullptr,
                            QString machineIdPath = QString::fromLatin1(SettingsPassphrase::DefaultMachineIdPath));
    ~QLocalSettings() override;

    QString filePath() const { return m_filePath; }
    const LocalSettingsValues& values() const { return m_values; }

    // Login
    QString id() const { return m_values.id; }
    QString loginId() const { return m_loginId; }
    QString password() const { return m_values.password; }
    bool hashPassword() const { return m_values.hashPassword; }
    bool savePassword() const { return m_values.savePassword; }
    bool autoLogin() const { return m_values.autoLogin; }
    bool licenseAgreed() const { return m_values.licenseAgreed; }
    bool collectingAgreed() const { return m_values.collectingAgreed; }
    bool statisticsTest() const { return m_values.statisticsTest; }
    // Main
    QString language() const { return m_values.language; }
    QString localRecordingPath() const { return m_values.localRecordingPath; }
    int localRecordingTime() const { return m_values.localRecordingTime; }
    int localRecordingFormat() const { return m_values.localRecordingFormat; }
    int liveBufferLength() const { return m_values.liveBufferLength; }
    int liveVideoLossTimeout() const { return m_values.liveVideoLossTimeout; }
    int playVideoLossTimeout() const { return m_values.playVideoLossTimeout; }
    int maxLayoutVideoItems() const { return m_values.maxLayoutVideoItems; }
    int maxLayoutWebItems() const { return m_values.maxLayoutWebItems; }
    int mediaReconnectPeriod() const { return m_values.mediaReconnectPeriod; }
    bool dpiPassThrough() const { return m_values.dpiPassThrough; }
    bool autoStart() const { return m_values.autoStart; }
    bool useHwDecoding() const { return m_values.useHwDecoding; }
    bool useController() const { return m_values.useController; }
    int controllerVendorId() const { return m_values.controllerVendorId; }
    int intelQuickSync() const { return m_values.intelQuickSync; }
    int nvidiaCuvid() const { return m_values.nvidiaCuvid; }
    int videoToolbox() const { return m_values.videoToolbox; }
    bool displayOsd() const { return m_values.displayOsd; }
    bool displayVideoStatus() const { return m_values.displayVideoStatus; }
    ushort z4SipDaemonPort() const { return static_cast<ushort>(m_values.z4SipDaemonPort); }
    bool sortByChannelNumber() const { return m_values.sortByChannelNumber; }
    int liveSnapShotDuration() const { return m_values.liveSnapShotDuration; }
    bool useOpenGLES() const { return m_values.useOpenGLES; }
    bool enableSearch() const { return m_values.enableSearch; }
    bool enableBookmark() const { return m_values.enableBookmark; }
    bool enableFisheye() const { return m_values.enableFisheye; }
    bool enableThumbnail() const { return m_values.enableThumbnail; }
    int maxAutoHighProfileCount() const { return m_values.maxAutoHighProfileCount; }
    // Device
    bool autoRegister() const { return m_values.autoRegister; }
    QString autoRegisterId() const { return m_values.autoRegisterId; }
    // Empty unless "AutoRegister" was on at load or a password was set since.
    QString autoRegisterPassword() const { return m_values.autoRegisterPassword; }
    // Event
    bool eventTestVisible() const { return m_values.eventTestVisible; }
    int maxEventCount() const { return m_values.maxEventCount; }
    QString eventTestDeviceId() const { return m_values.eventTestDeviceId; }
    QString eventTestCameraId() const { return m_values.eventTestCameraId; }
    QStringList eventNotifications() const { return m_values.eventNotifications; }
    bool eventNotificationShowAll() const { return m_values.eventNotificationShowAll; }
    bool systemNotificationShowAll() const { return m_values.systemNotificationShowAll; }
    // Update
    bool useUpdateCheck() const { return m_values.useUpdateCheck; }
    QString updateServerURL() const { return m_values.updateServerURL; }
    QString updateServerInfoFile() const { return m_values.updateServerInfoFile; }
    QString deviceUpdateServerURL() const { return m_values.deviceUpdateServerURL; }
    int checkUpdateServerInterval() const { return m_values.checkUpdateServerInterval; }
    // Certificate authorities trusted besides the system's (PEM file; empty: none).
    QString extraTrustedCaFile() const { return m_values.extraTrustedCaFile; }

    // Whether the last load found a file it could not read as settings (it
    // then went on with defaults, so the first screens come back), and where
    // the damaged file was kept when it had to be moved aside (else empty).
    bool loadFoundDamage() const { return m_loadFoundDamage; }
    QString damagedCopyPath() const { return m_damagedCopyPath; }
    // Whether the last load found the file there but empty (the defaults
    // then apply as well).
    bool loadFoundEmptyFile() const { return m_loadFoundEmptyFile; }

    // Whether the file holds "CollectingAgreed" at all, that is whether the
    // consent question was ever answered.
    bool containCollectingAgreed() const;

    // The shortcut box entries in use ("Shortcut"/"ShortcutUse"); empty when
    // absent.
    void loadShortcutUse(QVariantList& out) const;
    void saveShortcutUse(const QList<int>& list);

    // Per-user window state; a user without an entry reads an empty list.
    void loadWindowDisplayOsd(const QString& loginId, QStringList& out) const;
    void saveWindowDisplayOsd(const QString& loginId, const QStringList& list);
    void loadWindowDisplayVideoStatus(const QString& loginId, QStringList& out) const;
    void saveWindowDisplayVideoStatus(const QString& loginId, const QStringList& list);
    void loadWindowIsLinkedMode(const QString& loginId, QStringList& out) const;
    void saveWindowIsLinkedMode(const QString& loginId, const QStringList& list);
    void loadWindowIsMultiTimelineMode(const QString& loginId, QStringList& out) const;
    void saveWindowIsMultiTimelineMode(const QString& loginId, const QStringList& list);
    void loadWindowIsThumbnailMode(const QString& loginId, QStringList& out) const;
    void saveWindowIsThumbnailMode(const QString& loginId, const QStringList& list);
    void loadWindowLayout(const QString& loginId, QList<QStringList>& out) const;
    void saveWindowLayout(const QString& loginId, const QList<QStringList>& list);
    void loadWindowPanelFlipList(const QString& loginId, QList<QStringList>& out) const;
    void saveWindowPanelFlipList(const QString& loginId, const QList<QStringList>& list);
    void loadWindowScreen(const QString& loginId, QStringList& out) const;
    void saveWindowScreen(const QString& loginId, const QStringList& list);
    void loadWindowTimelineHeight(const QString& loginId, QStringList& out) const;
    void saveWindowTimelineHeight(const QString& loginId, const QStringList& list);
    void loadWindowViewerModes(const QString& loginId, QStringList& out) const;
    void saveWindowViewerModes(const QString& loginId, const QStringList& list);
    void loadWindowWindowPosition(const QString& loginId, QStringList& out) const;
    void saveWindowWindowPosition(const QString& loginId, const QStringList& list);

public slots:
    // Reads the five groups; absent keys take their defaults, values that do
    // not convert the conversion's zero value (0, false, empty).
    void loadSetting();
    // Writes the five groups and creates or removes the autostart entry.
    void saveSetting();
    void setId(const QString& id) { m_values.id = id; }
    void setLoginId(const QString& id) { m_loginId = id; }
    void setPassword(const QString& password) { m_values.password = password; }
    void setSavePassword(bool save) { m_values.savePassword = save; }
    void setAutoLogin(bool autoLogin) { m_values.autoLogin = autoLogin; }
    void setHashPassword(bool hash) { m_values.hashPassword = hash; }
    // Writes "LicenseAgreed" = true at once.
    void setLicenseAgreed();
    // Writes "CollectingAgreed" at once.
    void setCollectingAgreed(bool collectingAgreed);
    void setLanguage(const QString& language) { m_values.language = language; }
    void setLiveBufferLength(int length) { m_values.liveBufferLength = length; }
    void setLocalRecordingTime(int minutes) { m_values.localRecordingTime = minutes; }
    void setLocalRecordingFormat(int format) { m_values.localRecordingFormat = format; }
    void setLocalRecordingPath(const QString& path);
    void setAutoRegisterId(const QString& id) { m_values.autoRegisterId = id; }
    void setAutoRegisterPassword(const QString& password);
    void setAutoRegister(bool autoRegister) { m_values.autoRegister = autoRegister; }
    void setAutoStart(bool autoStart) { m_values.autoStart = autoStart; }
    void setUseHwDecoding(bool use) { m_values.useHwDecoding = use; }
    void setUseController(bool use) { m_values.useController = use; }
    void setEventNotificationShowAll(bool isShowAll);
    void setSystemNotificationShowAll(bool isShowAll);
    void setDisplayOsd(bool osd) { m_values.displayOsd = osd; }
    void setDisplayVideoStatus(bool videoStatus) { m_values.displayVideoStatus = videoStatus; }
    void setZ4SipDaemonPort(ushort port) { m_values.z4SipDaemonPort = port; }
    void setExtraTrustedCaFile(const QString& path) { m_values.extraTrustedCaFile = path; }
    // An empty list is kept as a list holding one empty string.
    void setEventNotifications(const QStringList& events);
    // Back to the defaults, except the agreements, the statistics switch, the
    // login id, the shortcut box and every user's window state; then saves.
    void reset();
    void saveCudaChannelCount(int count);
    void saveQsvChannelCount(int count);
    void saveToolboxChannelCount(int count);
    void setSortByChannelNumber(bool sort);
    // Creates (true) or removes (false) the autostart entry of the viewer in
    // the user's autostart folder; an existing entry is left as it is.
    void updateShortcut(bool isAutoStart);

signals:
    void localRecordingPathChanged();
    // One of the values event delivery reads (the two show-all switches, the
    // switched-off notifications, EnableBookmark) may have changed: by a
    // setter, a load or a reset. Emitted in the GUI thread.
    void eventSettingsChanged();

private:
    enum class Access { Read, Write };
    // Runs body on a settings object of its own. Writes keep the file
    // owner-only. A file holding a stored value of a type the settings never
    // store (SettingsFileGuard), or one Qt cannot parse without running out
    // of memory (a damaged container count), is moved aside and the
    // operation skipped.
    bool access(const char* operation, Access mode, const std::function<void(QSettings&)>& body) const;
    // Renames the file to "<file>.damaged" (replacing an older copy) and
    // logs why.
    void moveAside(const char* operation, const std::string& reason) const;
    void loadWindow(WindowGroup group, const QString& loginId, QStringList& out) const;
    void loadWindow(WindowGroup group, const QString& loginId, QList<QStringList>& out) const;
    void saveWindow(WindowGroup group, const QString& loginId, const QStringList& list);
    void saveWindow(WindowGroup group, const QString& loginId, const QList<QStringList>& list);
    LocalSettingsValues defaultValues() const;
    bool cipherReady() const;
    QByteArray encrypt(const QString& text) const;
    QString decrypt(const QByteArray& data) const;

    QString m_filePath;
    QSettings::Format m_format;
    QString m_machineIdPath;
    LocalSettingsValues m_values;
    QString m_loginId;
    // "AutoRegisterPassword" as the file held it while "AutoRegister" was off
    // at load; written back unchanged until a password is set or a reset.
    QByteArray m_keptAutoRegisterCipher;
    // Keyed on first use, with the passphrase of SettingsPassphrase.
    mutable std::unique_ptr<AesCipher> m_cipher;
    mutable bool m_cipherTried = false;
    bool m_loadFoundDamage = false;
    bool m_loadFoundEmptyFile = false;
    QString m_damagedCopyPath;
    mutable bool m_cipherKeyed = false;
};

} // namespace Corvane
