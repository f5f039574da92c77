#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvane {
class QLocalSettings;
}

namespace Corvane::Viewer {

// The per-computer viewer settings as QML edits them: a copy of each value,
// read from the local settings when made; the setters change only the copy
// (with their signal), `saveSetting` writes the copy back, and
// `saveDeviceCredential` stores the device-registration credential at once.
// One process-wide instance, published to every window as
// "localSettingViewModel". GUI thread only.
//
// The trees' "sort by channel number" switch is the resource tree's own
// process-wide switch, which writes through to the same settings.
class LocalSettingViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(int liveBufferLength READ liveBufferLength WRITE setLiveBufferLength NOTIFY liveBufferLengthChanged)
    Q_PROPERTY(QString localRecordingPath READ localRecordingPath WRITE setLocalRecordingPath NOTIFY
                   localRecordingPathChanged)
    Q_PROPERTY(int localRecordingTime READ localRecordingTime WRITE setLocalRecordingTime NOTIFY
                   localRecordingTimeChanged)
    Q_PROPERTY(int localRecordingFormat READ localRecordingFormat WRITE setLocalRecordingFormat NOTIFY
                   localRecordingFormatChanged)
    Q_PROPERTY(bool autoRegister READ autoRegister WRITE setAutoRegister NOTIFY autoRegisterChanged)
    Q_PROPERTY(QString autoRegisterId READ autoRegisterId WRITE setAutoRegisterId NOTIFY autoRegisterIdChanged)
    Q_PROPERTY(QString autoRegisterPassword READ autoRegisterPassword WRITE setAutoRegisterPassword NOTIFY
                   autoRegisterPasswordChanged)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY autoStartChanged)
    Q_PROPERTY(bool useHwDecoding READ useHwDecoding WRITE setUseHwDecoding NOTIFY useHwDecodingChanged)
    Q_PROPERTY(bool useController READ useController WRITE setUseController NOTIFY useControllerChanged)
    Q_PROPERTY(bool enableSearch READ enableSearch CONSTANT)
    Q_PROPERTY(bool enableBookmark READ enableBookmark CONSTANT)
    Q_PROPERTY(bool enableFisheye READ enableFisheye CONSTANT)
    Q_PROPERTY(bool enableThumbnail READ enableThumbnail CONSTANT)
    Q_PROPERTY(int maxAutoHighProfileCount READ maxAutoHighProfileCount CONSTANT)

public:
    // Reads the values from `settings` (none: the defaults of an empty file).
    explicit LocalSettingViewModel(Corvane::QLocalSettings* settings, QObject* parent = nullptr);

    QString language() const { return m_language; }
    int liveBufferLength() const { return m_liveBufferLength; }
    QString localRecordingPath() const { return m_localRecordingPath; }
    int localRecordingTime() const { return m_localRecordingTime; }
    int localRecordingFormat() const { return m_localRecordingFormat; }
    bool autoRegister() const { return m_autoRegister; }
    QString autoRegisterId() const { return m_autoRegisterId; }
    QString autoRegisterPassword() const { return m_autoRegisterPassword; }
    bool autoStart() const { return m_autoStart; }
    bool useHwDecoding() const { return m_useHwDecoding; }
    bool useController() const { return m_useController; }
    bool enableSearch() const { return m_enableSearch; }
    bool enableBookmark() const { return m_enableBookmark; }
    bool enableFisheye() const { return m_enableFisheye; }
    bool enableThumbnail() const { return m_enableThumbnail; }
    int maxAutoHighProfileCount() const { return m_maxAutoHighProfileCount; }

    void setLanguage(const QString& language);
    void setLiveBufferLength(int length);
    void setLocalRecordingPath(const QString& path);
    void setLocalRecordingTime(int minutes);
    void setLocalRecordingFormat(int format);
    void setAutoRegister(bool autoRegister);
    void setAutoRegisterId(const QString& id);
    void setAutoRegisterPassword(const QString& password);
    void setAutoStart(bool autoStart);
    void setUseHwDecoding(bool use);
    void setUseController(bool use);

    // Writes the page's values to the settings file and applies hardware
    // decoding at once; unless `isNoMsgBox`, says whether a restart follows
    // (a new language) through showMessageBox.
    Q_INVOKABLE void saveSetting(bool isNoMsgBox = false);
    // Stores the registration credential: the id and password when
    // `autoRegister`, else empty ones (the password kept as cipher text).
    Q_INVOKABLE void saveDeviceCredential(bool autoRegister, const QString& id, const QString& password);

signals:
    void languageChanged(QString language);
    void liveBufferLengthChanged(int liveBuffer);
    void localRecordingPathChanged(QString path);
    void localRecordingTimeChanged(int time);
    void localRecordingFormatChanged(int format);
    void autoRegisterChanged(bool autoRegister);
    void autoRegisterIdChanged(QString autoRegisterId);
    void autoRegisterPasswordChanged(QString autoRegisterPassword);
    void autoStartChanged(bool autoStart);
    void useHwDecodingChanged(bool useHwDecoding);
    void useControllerChanged(bool useController);
    void showMessageBox(QString text, bool bQuit);

private:
    QPointer<Corvane::QLocalSettings> m_settings;
    QString m_language;
    int m_liveBufferLength = 100;
    QString m_localRecordingPath;
    int m_localRecordingTime = 5;
    int m_localRecordingFormat = 0;
    bool m_autoRegister = false;
    QString m_autoRegisterId;
    QString m_autoRegisterPassword;
    bool m_autoStart = false;
    bool m_useHwDecoding = true;
    bool m_useController = false;
    bool m_enableSearch = true;
    bool m_enableBookmark = true;
    bool m_enableFisheye = true;
    bool m_enableThumbnail = true;
    int m_maxAutoHighProfileCount = 4;
};

} // namespace Corvane::Viewer
