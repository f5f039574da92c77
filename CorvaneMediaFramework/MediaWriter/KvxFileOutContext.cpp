/*
 * Writes a .kvx file front to back and then goes back to complete it. InitializeFile reserves a
 * zeroed index and writes the info, password and signature sections, WriteFrame appends one record
 * per frame, and CloseFile adds the key frame and range tables, fills in the index, signs and
 * renames. Each section notes its byte range in m_offsets, from which the index is made.
 * setFileParam must come before InitializeFile, and after a split InitializeFile must be called
 * again before more frames are stored.
 */
#include "MediaWriter/KvxFileOutContext.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/VideoSourceFrame.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SigningCertificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Corvane::Media {

namespace {

constexpr const char* kKvxFileOutContextTag = "[KVX-WRITER] ";

// A text cut to the field and zero-padded; 256-byte fields keep a
// terminator, 20-byte fields may be full.
QByteArray Field(const QString& text, int width, bool terminated)
{
    QByteArray bytes = text.toUtf8();
    // Widths count UTF-8 bytes, not characters. A 300-byte text in a terminated 256-byte field is
    // cut to 255 bytes and gets one zero; a 20-byte text in an open 20-byte field gets none.
    const int room = terminated ? width - 1 : width;
    if (bytes.size() > room)
        bytes.truncate(room);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

uint8_t VideoCodecByte(int32_t codec)
{
    // The range test comes before the narrowing cast, as a plain cast would turn 257 into 1 and
    // name a wrong codec.
    return codec >= 0 && codec <= static_cast<int32_t>(VideoCodecType::AV1) ? static_cast<uint8_t>(codec) : 0;
}

uint8_t AudioCodecByte(int32_t codec)
{
    return codec >= 0 && codec <= static_cast<int32_t>(AudioCodecType::AAC) ? static_cast<uint8_t>(codec) : 0;
}

uint8_t FrameTypeByte(int32_t type)
{
    // Types other than these two are stored as 0.
    return type == static_cast<int32_t>(VideoFrameType::KeyFrame) || type == static_cast<int32_t>(VideoFrameType::NonKeyFrame)
               ? static_cast<uint8_t>(type)
               : 0;
}

// A file name from outside (an export's base name) names a file in the
// chosen folder and nothing else.
bool PlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Both separators are refused on every platform, along with control characters, so joining
        // the name to m_fileDir cannot lead into another folder.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace

KvxFileOutContext::KvxFileOutContext(QObject* parent)
    : QObject(parent)
{
    // Applies to the integers sent with <<; writeRawData passes its bytes through unchanged.
    m_stream.setByteOrder(QDataStream::BigEndian);
}

KvxFileOutContext::~KvxFileOutContext()
{
    // Tested first because CloseFile emits writeFailed when there is no open file.
    if (m_file.isOpen())
        CloseFile();
}

void KvxFileOutContext::setFileParam(const QString& fileDir, const QString& fileName, const KvxFileParam& param)
{
    // FinalPath and CloseFile read these again, so a call while a file is open changes that file's
    // final name and whether it gets signed.
    m_fileDir = fileDir;
    m_fileName = fileName;
    m_param = param;
}

bool KvxFileOutContext::StreamOk() const
{
    // The stream is attached only once the file is open and detached when it closes, so both must
    // hold before anything is written.
    return m_file.isOpen() && m_stream.device() == &m_file;
}

bool KvxFileOutContext::InitializeFile()
{
    // Set before any step that can fail: if the file never opens, WriteFrame then returns false
    // instead of quietly skipping frames. m_splitCount is left out of this reset so that numbering
    // goes on across splits.
    m_writing = true;
    m_offsets.clear();
    m_keyFrames.clear();
    m_ranges.clear();
    m_startTime = 0;
    m_endTime = 0;
    m_lastVideoSecond = 0;
    m_haveVideo = false;
    m_placeholder = -1;
    m_certificateWritten = false;
    if (m_file.isOpen())
        m_file.close();
    m_stream.setDevice(nullptr);

    if (!QDir().mkpath(m_fileDir)) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::InitializeFile() Failed to create a directory. path={}",
                   m_fileDir.toStdString());
        return false;
    }
    // The last dot must have text on both sides, which refuses ".kvx" and "clip."; "clip.KVX"
    // passes, as case is ignored.
    const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
    if (!PlainName(m_fileName) || dot <= 0 || dot == m_fileName.size() - 1
        || m_fileName.mid(dot + 1).compare(QLatin1String("kvx"), Qt::CaseInsensitive) != 0) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::InitializeFile() File extension error fileName={}",
                   m_fileName.toStdString());
        return false;
    }
    const QString base = m_fileName.left(dot);
    const QString extension = m_fileName.mid(dot + 1);
    // For clip.kvx, count 1 gives clip.kvx and count 3 gives "clip (3).kvx".
    auto numbered = [&] {
        return m_splitCount <= 1 ? m_fileDir + QLatin1Char('/') + m_fileName
                                 : m_fileDir + QLatin1Char('/') + base + QStringLiteral(" (%1).").arg(m_splitCount)
                                       + extension;
    };
    m_filePath = numbered();
    // The raised count is kept, so the next split file starts its search after the names already
    // found taken.
    while (QFileInfo::exists(m_filePath)) {
        ++m_splitCount;
        m_filePath = numbered();
    }
    // NewOnly below makes the open fail if the name was taken after the check above, so an
    // existing file is not overwritten.
    m_file.setFileName(m_filePath);
    // Read access too: the signature is computed over the written file.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::InitializeFile() File open error fileName={}", m_filePath.toStdString());
        return false;
    }
    m_stream.setDevice(&m_file);
    // Room for the index is taken now because its contents are known only at the end. CloseFile
    // overwrites it in place, so the offsets of the sections behind it stay right.
    const QByteArray index(static_cast<int>(Kvx::IndexSize), '\0');
    if (m_stream.writeRawData(index.constData(), index.size()) != index.size()) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::InitializeFile() Write FileOffsetIndex error fileName={}",
                   m_filePath.toStdString());
        return false;
    }
    if (!WriteInfo())
        return false;
    // Must precede the frames: the password section's entry in m_offsets is what makes WriteFrame
    // encrypt, and m_cipher gets its key here.
    if (m_param.usePassword && !m_param.password.isEmpty() && !WritePassword())
        return false;
    if (m_param.useDigitalSignature && !WriteDigitalSigning())
        return false;
    return m_stream.status() == QDataStream::Ok;
}

bool KvxFileOutContext::WriteInfo()
{
    const int64_t start = m_file.pos();
    // The fixed widths make this section the same size in each file: 256 + 256 + 20 + 20 = 552
    // bytes of text and 32 bytes of numbers, 584 in all.
    const QByteArray texts = Field(m_param.infoText1, 256, true) + Field(m_param.channelName, 256, true)
                             + Field(m_param.infoText3, 20, false) + Field(m_param.infoText4, 20, false);
    m_stream.writeRawData(texts.constData(), texts.size());
    m_stream << qint32(m_param.infoNumber1) << qint32(m_param.infoNumber2) << qint64(m_param.infoNumber3)
             << qint64(m_param.infoNumber4) << qint32(m_param.infoNumber5) << qint32(m_param.infoNumber6);
    m_offsets[Kvx::SectionInfo] = {start, m_file.pos()};
    // The stream keeps its first error, so this one check covers the writes above it.
    return m_stream.status() == QDataStream::Ok;
}

bool KvxFileOutContext::WritePassword()
{
    const QByteArray key = m_param.password.toUtf8().left(Kvx::MaxPasswordBytes);
    // Without the literal's closing zero. EncryptBuffer takes the plain length through this
    // pointer and leaves the encrypted length in it.
    int length = static_cast<int>(sizeof(Kvx::VerificationText) - 1);
    std::unique_ptr<char[]> block;
    if (m_cipher.SetKeyData(key.constData(), key.size()) == 0)
        block.reset(m_cipher.EncryptBuffer(Kvx::VerificationText, &length));
    else
        length = 0;
    // Without its password block the file would be written in the clear
    // although a password was asked for: the file fails instead.
    if (!block || length != Kvx::PasswordBlockSize) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::WritePassword() Failed to encrypt the password block. fileName={}",
                   m_filePath.toStdString());
        return false;
    }
    const int64_t start = m_file.pos();
    m_stream << qint32(length);
    m_stream.writeRawData(block.get(), length);
    m_offsets[Kvx::SectionPassword] = {start, m_file.pos()};
    return m_stream.status() == QDataStream::Ok;
}

bool KvxFileOutContext::WriteDigitalSigning()
{
    QString path = m_param.certificatePath;
    QString password = m_param.certificatePassword;
    // Starts as a failure, so the error branch below is also taken when Ensure fails and no pfx
    // file is opened.
    int code = DigitalSignature::CannotOpenFile;
    if (path.isEmpty()) {
        const SigningCertificate::Location location = SigningCertificate::DefaultLocation();
        path = location.pfxPath;
        // The password goes in by pointer because Ensure may supply the one that opens the default
        // pfx file.
        if (SigningCertificate::Ensure(location, &password))
            code = m_signer.OpenPfxFile(password, path);
    } else {
        code = m_signer.OpenPfxFile(password, path);
    }
    const int64_t start = m_file.pos();
    // A pfx that cannot be opened does not stop the export: the section is still written, and the
    // result is judged in CloseFile.
    if (code != DigitalSignature::Ok) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::WriteDigitalSigning() Failed to open the pfx file. errorCode: {}", code);
        m_signer.release();
    } else {
        m_stream << qint32(m_signer.rsaSize());
    }
    // CloseFile comes back to this position to put the signature over the zeros, so exactly
    // SignatureSize bytes must be reserved here.
    m_placeholder = m_file.pos();
    const QByteArray zeros(Kvx::SignatureSize, '\0');
    m_stream.writeRawData(zeros.constData(), zeros.size());
    const QByteArray der = m_signer.isValid() ? m_signer.getDerData() : QByteArray();
    CLOG_DEBUG(kKvxFileOutContextTag, "KvxFileOutContext::WriteDigitalSigning() get der data length, length: {}", der.size());
    m_stream << qint32(der.size());
    m_stream.writeRawData(der.constData(), der.size());
    m_certificateWritten = !der.isEmpty();
    m_offsets[Kvx::SectionSignature] = {start, m_file.pos()};
    return m_stream.status() == QDataStream::Ok;
}

// The common part takes 24 bytes: 1 + 1 + 8 + 4 + 4 and six zeros. Video adds 10 and audio 14, so
// an unencrypted video frame of 1000 bytes takes 1034. Both the stored and the original length are
// kept, since encryption can change the length.
bool KvxFileOutContext::WriteRecord(const MediaSourceFrameBase& frame, const char* payload, int32_t storedLength)
{
    const bool video = frame.getMediaType() == static_cast<int32_t>(MediaType::Video);
    m_stream << quint8(0) << quint8(video ? 1 : 2) << qint64(frame.timestampMsec) << qint32(storedLength)
             << qint32(static_cast<int32_t>(frame.dataSize));
    const char zeros[6] = {};
    m_stream.writeRawData(zeros, sizeof(zeros));
    if (video) {
        const auto& v = static_cast<const VideoSourceFrame&>(frame);
        m_stream << quint8(FrameTypeByte(v.frameType)) << quint8(VideoCodecByte(v.videoCodec)) << qint32(v.width)
                 << qint32(v.height);
    } else {
        const auto& a = static_cast<const AudioSourceFrame&>(frame);
        // Channel counts other than 1 and 2 are stored as 0.
        m_stream << quint8(AudioCodecByte(a.audioCodec)) << quint8(a.channels == 1 || a.channels == 2 ? a.channels : 0)
                 << qint32(a.sampleRate) << qint32(a.bitsPerSample) << qint32(a.bitrate);
    }
    m_stream.writeRawData(payload, storedLength);
    return m_stream.status() == QDataStream::Ok;
}

// Returns false only when the stream is not open or the record cannot be written. Skipped frames
// return true, so they do not end the export; errors while closing for a split are reported by
// writeFailed instead.
bool KvxFileOutContext::WriteFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    // Comes before the stream check, so frames that arrive between a close and the next
    // InitializeFile are ignored rather than treated as errors.
    if (!m_writing)
        return true;
    if (!StreamOk())
        return false;
    if (!frame || frame->dataSize == 0 || !frame->data)
        return true;
    const int32_t type = frame->getMediaType();
    const bool video = type == static_cast<int32_t>(MediaType::Video);
    if (!video && type != static_cast<int32_t>(MediaType::Audio))
        return true;
    if (frame->dataSize > static_cast<size_t>(INT32_MAX - 128))
        return true; // cannot be described by the record's int32 lengths
    const bool keyFrame =
        video && static_cast<const VideoSourceFrame&>(*frame).frameType == static_cast<int32_t>(VideoFrameType::KeyFrame);
    // The frames section opens with a video key frame, in each split file too; audio and other
    // video before it are dropped.
    if (m_offsets.count(Kvx::SectionFrames) == 0) {
        if (!keyFrame)
            return true;
        const int64_t position = m_file.pos();
        m_offsets[Kvx::SectionFrames] = {position, position};
    }
    // Taken before the write, as the key frame table points to the start of the record, not to its
    // payload.
    const int64_t recordOffset = m_file.pos();
    const char* payload = reinterpret_cast<const char*>(frame->data.get());
    int length = static_cast<int>(frame->dataSize);
    std::unique_ptr<char[]> encrypted;
    if (m_offsets.count(Kvx::SectionPassword) != 0) {
        encrypted.reset(m_cipher.EncryptBuffer(payload, &length));
        if (!encrypted || length <= 0)
            return true; // dropped, as the frame cannot be stored protected
        payload = encrypted.get();
    }
    if (!WriteRecord(*frame, payload, length)) {
        CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::WriteFrame() write error fileName={}", m_filePath.toStdString());
        return false;
    }
    // Only video sets the ranges and the times used in the file name; audio leaves them alone.
    if (video) {
        const int64_t timestamp = frame->timestampMsec;
        if (keyFrame)
            m_keyFrames.emplace_back(timestamp, recordOffset);
        // Compares whole seconds. After a frame at 10900 ms (second 10), one at 13950 ms (second
        // 13) extends the range, while one at 14000 ms (second 14) begins a new one.
        const int64_t second = timestamp / 1000;
        if (!m_haveVideo || second >= m_lastVideoSecond + 4)
            m_ranges.emplace_back(timestamp, timestamp);
        else
            m_ranges.back().second = timestamp;
        m_haveVideo = true;
        m_lastVideoSecond = second;
        // 0 stands for not set yet.
        if (m_startTime == 0)
            m_startTime = timestamp;
        m_endTime = timestamp;
    }
    const int64_t end = m_file.pos();
    m_offsets[Kvx::SectionFrames].second = end;
    // Checked after the write, so the record that crosses the limit stays in this file, and the
    // tables added on closing make the file larger still.
    if (end >= m_splitBytes) {
        CLOG_DEBUG(kKvxFileOutContextTag, "KvxFileOutContext::WriteFrame() file size is too big...");
        CloseFile();
        // Raised before the signal, so that an InitializeFile called from its handler already uses
        // the next number.
        ++m_splitCount;
        emit fileSplitRequest();
    }
    return true;
}

bool KvxFileOutContext::WriteTable(int32_t id, const std::vector<std::pair<int64_t, int64_t>>& entries)
{
    // An empty table leaves no entry in m_offsets and so is absent from the index.
    if (entries.empty())
        return true;
    const int64_t start = m_file.pos();
    // Each entry takes 16 bytes: timestamp and record offset for key frames, first and last
    // timestamp for ranges.
    for (const auto& entry : entries)
        m_stream << qint64(entry.first) << qint64(entry.second);
    m_offsets[id] = {start, m_file.pos()};
    return m_stream.status() == QDataStream::Ok;
}

QString KvxFileOutContext::FinalPath() const
{
    const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = m_fileName.left(dot);
    const QString extension = m_fileName.mid(dot + 1);
    // Times are shown in the local zone. Only the start's date goes into the name, so a recording
    // that runs past midnight shows an end time lower than its start time.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(m_startTime).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(m_endTime).toLocalTime();
    const QString stem = m_fileDir + QLatin1Char('/') + base + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd"))
                         + QLatin1Char('_') + start.toString(QStringLiteral("hhmmss")) + QLatin1Char('_')
                         + end.toString(QStringLiteral("hhmmss"));
    QString path = stem + QLatin1Char('.') + extension;
    // This number only avoids names already taken and is separate from m_splitCount: the first
    // clash gets " (2)".
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = stem + QStringLiteral(" (%1).").arg(k) + extension;
    return path;
}

void KvxFileOutContext::CloseFile()
{
    // Cleared first, so frames that come after any outcome below are skipped.
    m_writing = false;
    if (!StreamOk()) {
        m_file.close();
        m_stream.setDevice(nullptr);
        emit writeFailed(QStringLiteral("CloseFile error. already closed or dataStream losted"));
        return;
    }
    // The tables and the index finish the file: when any of them cannot be
    // written the file is not finished, is not signed or renamed, and the
    // export fails.
    bool finished = WriteTable(Kvx::SectionKeyFrames, m_keyFrames);
    m_keyFrames.clear();
    // WriteTable stands on the left so that it still runs when the key frame table failed. Both
    // tables must come before the index, as they add their own entries to m_offsets.
    finished = WriteTable(Kvx::SectionRanges, m_ranges) && finished;
    m_ranges.clear();
    finished = finished && m_file.seek(0);
    if (finished) {
        // The count and the loop share the same cap, so the count matches the entries that follow.
        // An index of info, frames, key frames and ranges takes 4 + 4 * 20 = 84 bytes of the
        // reserved room.
        m_stream << qint32(static_cast<int32_t>(std::min<size_t>(m_offsets.size(), Kvx::MaxIndexEntries)));
        int written = 0;
        for (const auto& [id, range] : m_offsets) {
            if (written++ == Kvx::MaxIndexEntries)
                break;
            m_stream << qint32(id) << qint64(range.first) << qint64(range.second);
        }
        // QFile buffers its writes, so the flush brings out disk errors before signing, and puts
        // the bytes in the file for the signer to read.
        finished = m_stream.status() == QDataStream::Ok && m_file.flush();
    }
    if (!finished) {
        FailClose();
        return;
    }

    m_signatureMissing = false;
    if (m_param.useDigitalSignature) {
        bool signedOk = false;
        // Signing comes after the index is filled in, since any later change to the signed bytes
        // would spoil the signature.
        if (m_signer.isValid() && m_placeholder > 0) {
            m_file.seek(0);
            const QByteArray signature = m_signer.createSignature(m_file, m_placeholder);
            // Only the exact size fits the reserved room; a longer signature would run over the
            // certificate length stored behind it.
            if (signature.size() == Kvx::SignatureSize) {
                CLOG_DEBUG(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile Success to create the signature.");
                if (m_file.seek(m_placeholder) && m_file.write(signature) == signature.size() && m_file.flush()) {
                    CLOG_DEBUG(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile m_DataStream.writeRawData is done");
                    signedOk = true;
                } else {
                    CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile m_DataStream.writeRawData error : Failed to write "
                                     "computed signature");
                }
            } else {
                CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile Failed to create the signature.");
            }
        }
        // A file whose certificate is missing reads as unsigned however it
        // was signed.
        if (!signedOk || !m_certificateWritten) {
            // Not a write failure: the file is still closed and renamed, and this flag with the
            // log entry records what is missing.
            m_signatureMissing = true;
            CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile The file carries no valid signature although one was "
                             "asked for. fileName={}",
                       m_filePath.toStdString());
        }
    }
    m_offsets.clear();
    if (!m_file.flush()) {
        FailClose();
        return;
    }
    m_file.close();
    m_stream.setDevice(nullptr);
    // close() can itself fail, so the error is read after it and before the file gets its final
    // name.
    if (m_file.error() != QFileDevice::NoError) {
        FailClose();
        return;
    }

    const QString finalPath = FinalPath();
    // Done after closing, as Windows may refuse to rename an open file. QFile::rename does not
    // replace an existing file; on failure the path under the working name is kept so the caller
    // can still find the recording.
    if (!QFile::rename(m_filePath, finalPath)) {
        m_lastFilePath = m_filePath;
        emit writeFailed(QStringLiteral("Rename error"));
        return;
    }
    m_lastFilePath = finalPath;
}

// Common end for files that could not be completed. errno is read before anything else because
// later calls may overwrite it.
void KvxFileOutContext::FailClose()
{
    // A short write leaves the file's own text unset; the system's says why.
    const int lastError = errno;
    QString reason = m_file.errorString();
    if ((m_file.error() == QFileDevice::NoError || reason == QLatin1String("Unknown error")) && lastError != 0)
        reason = QString::fromLocal8Bit(std::strerror(lastError));
    CLOG_ERROR(kKvxFileOutContextTag, "KvxFileOutContext::CloseFile() the file could not be finished: {}. fileName={}",
               reason.toStdString(), m_filePath.toStdString());
    m_offsets.clear();
    m_keyFrames.clear();
    m_ranges.clear();
    m_file.close();
    m_stream.setDevice(nullptr);
    // The unfinished file keeps its working name: only finished files carry
    // their times.
    m_lastFilePath = m_filePath;
    // Sent last, so a handler finds the file closed and m_lastFilePath already set.
    emit writeFailed(QStringLiteral("CloseFile error. %1").arg(reason));
}

} // namespace Corvane::Media
