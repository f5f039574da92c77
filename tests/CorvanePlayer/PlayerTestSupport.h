#pragma once
// Exports for the player's tests, written by the export writer: signed with
// a certificate made for the test, unsigned, or signed and then changed.

#include <Media/VideoSourceFrame.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <SignatureVerifier/SigningCertificate.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace PlayerTest {

enum class ExportKind { Signed, Unsigned, Changed };

// A two-second export `name` in `folder`; signed ones with `location`'s key.
inline bool WriteExport(const QString& folder, const QString& name, ExportKind kind,
                        const Corvane::SigningCertificate::Location& location, const QString& password)
{
    Corvane::Media::KvxFileParam param;
    param.useDigitalSignature = kind != ExportKind::Unsigned;
    param.certificatePath = location.pfxPath;
    param.certificatePassword = password;
    Corvane::Media::KvxFileOutContext context;
    context.setFileParam(folder, QStringLiteral("Work.kvx"), param);
    if (!context.InitializeFile())
        return false;
    for (int i = 0; i < 50; ++i) {
        const std::string payload(200, static_cast<char>('a' + i % 26));
        auto frame = std::make_shared<Corvane::Media::VideoSourceFrame>(
            reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        frame->timestampMsec = 1709640125000 + i * 40;
        frame->frameType = i % 25 == 0 ? 1 : 2;
        frame->videoCodec = 2;
        if (!context.WriteFrame(frame))
            return false;
    }
    context.CloseFile();
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!QFile::rename(context.lastFilePath(), path))
        return false;
    if (kind != ExportKind::Changed)
        return true;
    // One frame byte flipped, well after the signature block.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() - 300))
        return false;
    char byte = 0;
    if (!file.getChar(&byte) || !file.seek(file.size() - 300))
        return false;
    return file.putChar(static_cast<char>(byte ^ 1));
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` holds or five seconds pass.
inline bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace PlayerTest
