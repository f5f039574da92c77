#pragma once

// Writes the system's own export container (.kvx): frames exactly as the
// device sent them, optionally encrypted, signed at close, with a key-frame
// index and the recorded ranges. A file is written under a working name and
// renamed at close after the local times of its first and last video frame
// (base_yyyyMMdd_hhmmss_hhmmss.kvx). Files split at 4 GiB. No thread of its
// own: its writer calls it from one worker.

#include "MediaWriter/KvxFileParam.h"

#include "Crypto/AesCipher.h"
#include "SignatureVerifier/DigitalSignature.h"

#include <QDataStream>
#include <QFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Corvane::Media {

struct MediaSourceFrameBase;

class KvxFileOutContext : public QObject
{
    Q_OBJECT
public:
    static constexpr int64_t DefaultSplitBytes = int64_t(1) << 32;

    explicit KvxFileOutContext(QObject* parent = nullptr);
    ~KvxFileOutContext() override;

    void setFileParam(const QString& fileDir, const QString& fileName, const KvxFileParam& param);
    bool InitializeFile();
    // False only when the file is no longer open (or can no longer be
    // written); frames between files and frames that cannot be stored yet
    // are dropped and count as written.
    bool WriteFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    // Finishes, signs and renames the file. A failed write, flush or close
    // on the way reports writeFailed and leaves the file unsigned under its
    // working name.
    void CloseFile();

    // The last closed file asked for a signature and got none (certificate
    // not opened, not matching its key, signing failed). The file is kept;
    // the export counts as failed.
    bool signatureMissing() const { return m_signatureMissing; }
    // Final path of the last closed file (empty before the first).
    const QString& lastFilePath() const { return m_lastFilePath; }
    // Tests split smaller files.
    void setSplitBytes(int64_t bytes) { m_splitBytes = bytes; }

signals:
    void writeFailed(QString message);
    void fileSplitRequest();

private:
    bool WriteInfo();
    bool WritePassword();
    bool WriteDigitalSigning();
    bool WriteTable(int32_t id, const std::vector<std::pair<int64_t, int64_t>>& entries);
    bool WriteRecord(const MediaSourceFrameBase& frame, const char* payload, int32_t storedLength);
    QString FinalPath() const;
    // A write at close failed: closes the file under its working name and
    // reports why.
    void FailClose();
    bool StreamOk() const;

    QString m_fileDir;
    QString m_fileName;
    KvxFileParam m_param;
    QString m_filePath;
    int m_splitCount = 1;
    bool m_writing = false;
    QFile m_file;
    QDataStream m_stream;
    std::map<int32_t, std::pair<int64_t, int64_t>> m_offsets;
    std::vector<std::pair<int64_t, int64_t>> m_keyFrames;
    std::vector<std::pair<int64_t, int64_t>> m_ranges;
    int64_t m_lastVideoSecond = 0;
    bool m_haveVideo = false;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    DigitalSignature m_signer;
    int64_t m_placeholder = -1;
    bool m_certificateWritten = false;
    AesCipher m_cipher;
    int64_t m_splitBytes = DefaultSplitBytes;
    bool m_signatureMissing = false;
    QString m_lastFilePath;
};

} // namespace Corvane::Media
