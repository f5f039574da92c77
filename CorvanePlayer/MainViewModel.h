#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvane {
class SignatureVerifier;
}

namespace Corvane::Player {

// The player window's view model: window modes (as an enumeration for QML),
// the build date, the licence text, the hardware-decoding switch and the
// signature results of the exports that were checked in this run. It owns
// the program's one signature verifier, which the local-file tree uses too.
class MainViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString buildDate READ buildDate CONSTANT)

public:
    enum ViewerMode { Windowed = 0, Maximized = 1, Minimized = 2, FullScreen = 3 };
    Q_ENUM(ViewerMode)

    // What checkVerifyResult answers for a file without a stored result
    // (the "Normal" item status).
    static constexpr int kNoResult = 1;

    explicit MainViewModel(QObject* parent = nullptr);
    ~MainViewModel() override;

    // The process-wide instance, made on first use, destroyed at exit.
    static MainViewModel* getInstance();

    // The public certificate of the installation that made the exports:
    // "Cert/CorvaneViewerCert.cer" below `programFolder`, read up to a bound.
    // Empty when absent: signed files then verify as "Unknown".
    static QByteArray trustedCertificate(const QString& programFolder);

    QString buildDate() const { return m_buildDate; }
    void setBuildDate(const QString& date) { m_buildDate = date; }

    // The verifier; null once it is gone. Callers test it before each use.
    QPointer<SignatureVerifier> signatureVerifier() const { return m_verifier; }

    // The licence text beside the program, opened with the desktop's
    // handler; nothing when it is absent.
    Q_INVOKABLE void openSourceLicense();
    Q_INVOKABLE void setUseHwDecoding(bool useHwDecoding);
    // Answers with verifyResultChecked: the stored result of the file's URL
    // text (exact match), or 1 when none is known.
    Q_INVOKABLE void checkVerifyResult(QString filePath);
    // What the window says when a check ended with `result`: that it
    // finished (a result above 0), or why the file could not be checked
    // here (0: no trusted certificate beside the player; below 0: the file
    // could not be read).
    Q_INVOKABLE QString verifyNotice(int result) const;

signals:
    void verifyResultChecked(QString filePath, int verifyResult);

private:
    QString m_buildDate;
    QPointer<SignatureVerifier> m_verifier;
};

} // namespace Corvane::Player
