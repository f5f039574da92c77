#pragma once

#include "Masking/MaskItem.h"
#include "MediaSource/FileReaderBase.h"

#include <QList>
#include <QString>

#include <memory>

namespace Corvane::Media {

// Plays legacy backup files (.qel): media records from the start of the
// file up to the key-frame table, whose place and the timeline table's are
// packed into the last ten bytes; the information block between the
// timeline table and the tail carries the texts, the password block, the
// fixed privacy masks and, in newer files, a time-zone block. Pictures carry
// their masks: the fixed ones that apply at their time and the rectangles of
// a mask record that follows them.
//
// Record times are the recorder's local wall-clock times; without a
// time-zone block the PC's standard-time offset is taken off them.
//
// The file comes from outside: every offset, table length, record length
// and mask count is checked against the file and the part it belongs to
// before anything is read or allocated; a table that runs past the tail is
// left out, a record that runs past the frames end ends reading, and mask
// rectangles of a picture without a width or height are dropped. A file
// whose first record is not a whole picture or sound record (empty, random,
// cut before its tables or with a damaged tail) fails to open as a
// ResourceError rather than opening to nothing.
class QelReader : public FileReaderBase
{
    Q_OBJECT
public:
    explicit QelReader(std::shared_ptr<IMediaClock> clock = {}, QObject* parent = nullptr);
    ~QelReader() override;

    // State after the open (the worker's; for tests after the open result).
    int headerLength() const { return m_headerLength; }
    qint64 framesEnd() const { return m_framesEnd; }
    bool appliesLocalOffset() const { return m_applyLocalOffset; }
    QString deviceName() const;
    const QList<MaskItem>& privacyMasks() const { return m_privacyMasks; }
    const QList<QPair<qint64, qint64>>& keyFrameIndex() const { return m_keyFrameIndex; }

protected:
    void _open() override;
    void _seek(qint64 timeMsec) override;
    void _checkPassword() override;
    void release() override;
    void pushVideoFrame() override;
    bool readNextFrame() override;
    void loadInfos() override;
    void loadKeyFrameIndex() override;
    void loadTimelines() override;

private:
    bool loadPrivacyMasking();
    void readNextMaskFrame();
    bool readExact(char* data, qint64 count);
    // Reads a packed value; false when the bytes are not there.
    bool readPackedA(qint64 at, qint32* value);
    // The byte length of the table at `at` when the table lies between
    // `at` and the tail; -1 otherwise.
    qint64 tableLength(qint64 at);
    // The stored bytes of a record's payload, decrypted when the file is
    // protected, the first `payloadLength` kept. False when they do not fit.
    bool readPayload(qint64 storedLength, qint64 payloadLength, QByteArray* out);
    void endOfFrames();
    // Whether the file starts with a whole video or audio record that
    // carries a payload, read with the header length found at open.
    bool hasWholeRecord();

    qint64 m_framesEnd = 0;
    qint64 m_infoEnd = 0;
    qint64 m_infoStart = 0;
    qint64 m_keyFrameCount = 0;
    qint64 m_timelineCount = 0;
    int m_headerLength = 60;
    bool m_applyLocalOffset = true;
    qint64 m_localOffsetMsec = 0;
    qint64 m_secondBase = 0;
    qint64 m_lastSecond = 0;
    qint64 m_recordSecond = 0;
    qint64 m_unadjustedTimestampMsec = 0;
    QList<MaskItem> m_privacyMasks;
    int m_maskStyleMode = 1;
};

} // namespace Corvane::Media
