/*
 * Plays frames out of a .kvx container through one open file, m_file. _open() reads the section
 * map first, because the table loaders, the cut-file recovery and the record checks take their
 * offsets from m_sections. Playback then turns on m_readPosition: _seek() only moves it,
 * readNextFrame() reads the record there into members and advances, and pushVideoFrame() builds a
 * queue entry from those members. In a protected file readNextFrame() refuses to read until
 * _checkPassword() has keyed m_cipher and stored the accepted password.
 */
#include "MediaSource/KvxReader.h"

#include "Log.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "SignatureVerifier/KvxLayout.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Corvane::Media {

namespace {
constexpr const char* kKvxReaderTag = "[KvxReader] ";
// marker, type, timestamp, stored size, payload size, reserved.
constexpr qint64 kCommonHeader = 24;
// What a record carries beyond the 24 common bytes (1 + 1 + 8 + 4 + 4 + 6), so the type-specific
// part can be read in a second step once the type is known.
constexpr qint64 kVideoFields = Kvx::VideoRecordHeader - kCommonHeader;
constexpr qint64 kAudioFields = Kvx::AudioRecordHeader - kCommonHeader;

qint32 beI32(const char* at)
{
    return qFromBigEndian<qint32>(at);
}
qint64 beI64(const char* at)
{
    return qFromBigEndian<qint64>(at);
}

// A fixed-width text field: up to its first NUL, at most its width.
QByteArray fieldText(const char* at, int width)
{
    // Without a NUL the whole width is taken, so text that fills its field is still read in
    // bounds.
    const void* nul = std::memchr(at, 0, static_cast<size_t>(width));
    return QByteArray(at, nul ? static_cast<int>(static_cast<const char*>(nul) - at) : width);
}

int knownVideoCodec(int code)
{
    // Codes outside the known range become 0 instead of passing a number from the file on to later
    // stages.
    return code >= 1 && code <= 6 ? code : 0;
}
int knownAudioCodec(int code)
{
    return code >= 1 && code <= 5 ? code : 0;
}
} // namespace

KvxReader::KvxReader(std::shared_ptr<IMediaClock> clock, QObject* parent)
    : FileReaderBase(std::move(clock), parent)
{
    CLOG_DEBUG(kKvxReaderTag, "KvxReader() THREAD START");
}

KvxReader::~KvxReader()
{
    // The worker stops before release() closes the file and clears the queue it uses. Both calls
    // belong here, as virtual calls made from the base destructor no longer reach this class.
    stopWorker();
    release();
    CLOG_DEBUG(kKvxReaderTag, "~KvxReader() THREAD END");
}

// A short read counts as failure, but the file position may have moved by then, so callers seek
// again or give up.
bool KvxReader::readExact(char* data, qint64 count)
{
    return count >= 0 && m_file.read(data, count) == count;
}

void KvxReader::endOfFrames()
{
    // The section's end is a position readNextFrame() refuses, so reading stays stopped until
    // _seek() picks another one.
    const qint64 end = m_sections.value(Kvx::SectionFrames).second;
    m_file.seek(end);
    m_readPosition = end;
}

void KvxReader::_open()
{
    // Clears what an earlier file left behind, so opening twice in a row needs no separate close.
    release();
    const QString path = m_requestedPath;
    if (!openContainerFile(m_file, path, "kvx", kKvxReaderTag, "KvxReader"))
        return;
    m_stream.setDevice(&m_file);
    // The index comes first because the three loaders find their sections through it. Recovery
    // comes after them, since it rebuilds only the tables whose sections were dropped.
    readOffsetIndex();
    loadInfos();
    loadKeyFrameIndex();
    loadTimelines();
    if (m_cutShort)
        recoverCutFrames();
    if (!hasWholeRecord()) {
        // Nothing here can be played: say so rather than open to nothing.
        CLOG_ERROR(kKvxReaderTag, "KvxReader::_open() no whole frame record in the file. fileName={}",
                   path.toStdString());
        // Closes the file before the result goes out, so whoever receives the error finds the
        // reader already reset.
        release();
        emit openResult(MediaControlBase::ResourceError);
        return;
    }

    m_encrypted = false;
    m_passwordBlock.clear();
    // The section holds a 4-byte length followed by the block. A length of zero leaves the file
    // unprotected.
    if (hasSection(Kvx::SectionPassword)) {
        const auto section = m_sections.value(Kvx::SectionPassword);
        char length[4];
        if (m_file.seek(section.first) && readExact(length, 4)) {
            const qint32 size = beI32(length);
            if (size > 0) {
                // A block longer than its section is damaged: the file stays
                // protected and no password opens it.
                m_encrypted = true;
                // The 4 length bytes count against the section: in a section [1000, 1100) a block
                // may take at most 96 bytes. The check comes before resize(), so a false length
                // cannot cause a large allocation.
                if (size <= section.second - section.first - 4) {
                    m_passwordBlock.resize(size);
                    if (!readExact(m_passwordBlock.data(), size))
                        m_passwordBlock.clear();
                } else {
                    CLOG_ERROR(kKvxReaderTag, "KvxReader::_open() password block past its section. fileName={}",
                               path.toStdString());
                }
            }
        }
    }

    m_signature.clear();
    m_certificate.clear();
    if (hasSection(Kvx::SectionSignature)) {
        const auto section = m_sections.value(Kvx::SectionSignature);
        // Reads one length-prefixed block at the current position. An empty block still returns
        // true, so a certificate behind an empty signature is read; false means the position can
        // no longer be relied on, and the certificate is then left empty.
        auto readBlock = [&](QByteArray* out) {
            char length[4];
            if (m_file.pos() + 4 > section.second || !readExact(length, 4))
                return false;
            const qint32 size = beI32(length);
            if (size <= 0)
                return true;
            if (size > section.second - m_file.pos())
                return false;
            out->resize(size);
            if (!readExact(out->data(), size)) {
                out->clear();
                return false;
            }
            return true;
        };
        if (m_file.seek(section.first) && readBlock(&m_signature))
            readBlock(&m_certificate);
    }

    if (hasSection(Kvx::SectionFrames)) {
        // The steps above moved the file position about, so it is put back on the first frame
        // record.
        m_readPosition = m_sections.value(Kvx::SectionFrames).first;
        m_file.seek(m_readPosition);
    }
    // Sent last, when sections, protection state and read position are all in place for whatever
    // the receiver asks next.
    emit openResult(m_encrypted ? MediaControlBase::PasswordRequired : MediaControlBase::NoError);
}

// Fills m_sections with half-open [start, end) ranges. If the index itself breaks off, the entries
// read up to there stay in use.
void KvxReader::readOffsetIndex()
{
    m_sections.clear();
    m_cutShort = false;
    const qint64 fileSize = m_file.size();
    char header[4];
    if (!m_file.seek(0) || !readExact(header, 4))
        return;
    const qint32 count = beI32(header);
    if (count < 0 || count > Kvx::MaxIndexEntries) {
        // Not one of ours, or damaged: no section is trusted.
        CLOG_ERROR(kKvxReaderTag, "KvxReader::_open() offset index count {} out of 0..16. fileName={}", count,
                   m_requestedPath.toStdString());
        return;
    }
    for (qint32 i = 0; i < count; ++i) {
        char entry[Kvx::IndexEntrySize];
        if (!readExact(entry, Kvx::IndexEntrySize))
            return;
        const qint32 id = beI32(entry);
        const qint64 start = beI64(entry + 4);
        const qint64 end = beI64(entry + 12);
        // Set for any section that reaches past the file, not just the frames: a cut may take only
        // the tables and leave the frames complete, and those tables then need rebuilding too.
        if (end > fileSize)
            m_cutShort = true;
        // Frames that run past the end: the file was cut short, and the
        // records before the cut are still whole.
        if (id == Kvx::SectionFrames && start >= Kvx::IndexSize && start < fileSize && end > fileSize) {
            CLOG_ERROR(kKvxReaderTag, "KvxReader::_open() frames [{}, {}) cut short at {} bytes. fileName={}", start, end,
                       fileSize, m_requestedPath.toStdString());
            // Clipped to what exists: frames [1000, 9000) in a file of 5000 bytes become [1000,
            // 5000). recoverCutFrames() later moves the end back to a record boundary.
            m_sections.insert(id, qMakePair(start, fileSize));
            continue;
        }
        // A section must lie after the index and inside the file.
        if (start < Kvx::IndexSize || end < start || end > fileSize) {
            CLOG_ERROR(kKvxReaderTag, "KvxReader::_open() section {} [{}, {}) outside the file of {} bytes", id, start, end,
                       fileSize);
            // Also drops an earlier entry with the same id, so the last entry for an id decides,
            // just as insert() replaces on a valid duplicate.
            m_sections.remove(id);
            continue;
        }
        m_sections.insert(id, qMakePair(start, end));
    }
}

// Measures a record without reading its payload. It moves the file position, and the out
// parameters are set only on success. A record of unknown type has no extra fields: at 1000 with
// 500 stored bytes it ends at 1000 + 24 + 0 + 500 = 1524.
qint64 KvxReader::wholeRecordEnd(qint64 at, qint64 end, int* mediaType, int* frameType, qint64* timestamp)
{
    char header[Kvx::AudioRecordHeader];
    if (at < 0 || end - at < kCommonHeader || !m_file.seek(at) || !readExact(header, kCommonHeader) || header[0] != 0)
        return -1;
    const int type = static_cast<unsigned char>(header[1]);
    const qint32 storedSize = beI32(header + 10);
    const qint32 payloadSize = beI32(header + 14);
    const qint64 fields = type == 1 ? kVideoFields : type == 2 ? kAudioFields : 0;
    if (storedSize < 0 || payloadSize < 0 || end - at - kCommonHeader - fields < storedSize)
        return -1;
    // The size check above has shown that these fields lie inside the section.
    if (fields > 0 && !readExact(header + kCommonHeader, fields))
        return -1;
    *mediaType = type;
    *frameType = type == 1 ? static_cast<unsigned char>(header[24]) : 0;
    *timestamp = beI64(header + 2);
    return at + kCommonHeader + fields + storedSize;
}

// Walks the records from the start of the section until one is not whole. Each step advances by at
// least the 24 header bytes, so the loop ends.
void KvxReader::recoverCutFrames()
{
    if (!hasSection(Kvx::SectionFrames))
        return;
    // A reference into the map, so that shortening the section below takes effect for every later
    // lookup.
    auto& frames = m_sections[Kvx::SectionFrames];
    // A table that survived the cut is kept as the file gives it; only a missing one is rebuilt.
    const bool rebuildKeys = !hasSection(Kvx::SectionKeyFrames);
    const bool rebuildRanges = !hasSection(Kvx::SectionRanges);
    if (rebuildKeys)
        m_keyFrameIndex.clear();
    QList<QPair<qint64, qint64>> ranges;
    qint64 lastSecond = 0;
    bool videoSeen = false;
    qint64 at = frames.first;
    int records = 0;
    for (;;) {
        int type = 0, frameType = 0;
        qint64 timestamp = 0;
        const qint64 next = wholeRecordEnd(at, frames.second, &type, &frameType, &timestamp);
        if (next < 0)
            break;
        ++records;
        if (type == 1) {
            if (rebuildKeys && frameType == 1)
                m_keyFrameIndex.append(qMakePair(timestamp, at));
            // The writer's rule: a gap of 4 s or more in video seconds starts a range.
            const qint64 second = timestamp / 1000;
            // The comparison uses whole seconds, so the gap in milliseconds varies: 10999 to 14000
            // starts a range after 3001 ms, while 10000 to 13999 does not after 3999 ms. Audio
            // records neither start nor extend a range.
            if (!videoSeen || second >= lastSecond + 4)
                ranges.append(qMakePair(timestamp, timestamp));
            else
                ranges.last().second = timestamp;
            lastSecond = second;
            videoSeen = true;
        }
        at = next;
    }
    // Ends the section where the last whole record ended. With no whole record the section becomes
    // empty, and hasWholeRecord() then makes _open() fail.
    frames.second = std::max(frames.first, at);
    if (rebuildRanges)
        m_recordedRanges = ranges; // under the request lock, as getTimeline reads
    CLOG_INFO(kKvxReaderTag, "KvxReader::_open() {} whole records before the cut, up to {}. fileName={}", records, at,
              m_requestedPath.toStdString());
}

bool KvxReader::hasWholeRecord()
{
    if (!hasSection(Kvx::SectionFrames))
        return false;
    // Testing the first record is enough, because reading starts there and cannot get past a
    // broken one.
    const auto section = m_sections.value(Kvx::SectionFrames);
    int type = 0, frameType = 0;
    qint64 timestamp = 0;
    return wholeRecordEnd(section.first, section.second, &type, &frameType, &timestamp) > 0;
}

void KvxReader::loadInfos()
{
    if (!m_file.isOpen() || !hasSection(Kvx::SectionInfo))
        return;
    const auto section = m_sections.value(Kvx::SectionInfo);
    // The fields below reach up to byte 584. A section too short for them is skipped as a whole,
    // so the info is never half filled.
    if (section.second - section.first < Kvx::InfoSize)
        return;
    char info[Kvx::InfoSize];
    if (!m_file.seek(section.first) || !readExact(info, Kvx::InfoSize))
        return;
    m_infoText1 = fieldText(info, 256);
    m_infoText2 = fieldText(info + 256, 256);
    m_infoShort1 = fieldText(info + 512, 20);
    m_infoShort2 = fieldText(info + 532, 20);
    m_infoInt1 = beI32(info + 552);
    m_infoInt2 = beI32(info + 556);
    m_infoTime1 = beI64(info + 560);
    m_infoTime2 = beI64(info + 568);
    m_infoInt3 = beI32(info + 576);
    m_infoInt4 = beI32(info + 580);
}

// Trailing bytes that make no full entry are ignored: a 40-byte section gives two pairs and leaves
// 8 bytes unread. A missing section gives an empty list.
QList<QPair<qint64, qint64>> KvxReader::readPairs(int id)
{
    QList<QPair<qint64, qint64>> pairs;
    if (!m_file.isOpen() || !hasSection(id))
        return pairs;
    const auto section = m_sections.value(id);
    if (!m_file.seek(section.first))
        return pairs;
    char entry[Kvx::TableEntrySize];
    while (m_file.pos() + Kvx::TableEntrySize <= section.second && readExact(entry, Kvx::TableEntrySize))
        pairs.append(qMakePair(beI64(entry), beI64(entry + 8)));
    return pairs;
}

void KvxReader::loadKeyFrameIndex()
{
    // Pairs of timestamp and file offset, the same form recoverCutFrames() builds and _seek()
    // searches. Assigning even an empty list matters, since release() leaves the previous file's
    // index in place.
    m_keyFrameIndex = readPairs(Kvx::SectionKeyFrames);
}

void KvxReader::loadTimelines()
{
    m_recordedRanges = readPairs(Kvx::SectionRanges); // under the request lock, as getTimeline reads
}

void KvxReader::_checkPassword()
{
    // Cleared first, so a failed attempt also withdraws a password accepted earlier and
    // readNextFrame() stops reading.
    m_acceptedPassword.clear();
    if (!m_encrypted) {
        emit openResult(MediaControlBase::NoError);
        return;
    }
    // Protected but without a usable block: no password can be verified, and no result is sent.
    if (m_passwordBlock.isEmpty())
        return;
    // Keyed exactly as the writer keys it: the password's first 32 UTF-8 bytes.
    const QByteArray key = m_requestedPassword.toUtf8().left(Kvx::MaxPasswordBytes);
    // The cipher stays keyed after this check, and readNextFrame() decrypts payloads with it. The
    // limit counts bytes, not characters: of 20 two-byte letters only the first 16 matter.
    if (m_cipher.SetKeyData(key.constData(), key.size()) != 0)
        return;
    int length = m_passwordBlock.size();
    std::unique_ptr<char[]> plain(m_cipher.DecryptBuffer(m_passwordBlock.constData(), &length));
    // Leaves out the terminating NUL, which is not part of the decrypted text.
    const int textLength = static_cast<int>(sizeof(Kvx::VerificationText) - 1);
    // The length is compared before memcmp(), which would otherwise read past a shorter decrypted
    // buffer.
    if (!plain || length != textLength || std::memcmp(plain.get(), Kvx::VerificationText, textLength) != 0)
        return; // a wrong password: no answer, the file stays closed to reading
    m_acceptedPassword = m_requestedPassword;
    emit openResult(MediaControlBase::NoError);
}

// Reads the record at m_readPosition into the members. True means a record was consumed, not that
// it can be played: m_mediaType is 0 for an unknown type or an empty payload.
bool KvxReader::readNextFrame()
{
    if (!m_file.isOpen() || !hasSection(Kvx::SectionFrames))
        return false;
    const auto section = m_sections.value(Kvx::SectionFrames);
    // Also catches the two stop positions _seek() sets, the section's end and one byte before its
    // start.
    if (m_readPosition < section.first || m_readPosition >= section.second)
        return false;
    // The position stays as it is, so reading starts from there once a password is accepted.
    if (m_encrypted && m_acceptedPassword.isEmpty())
        return false;
    // Records read in file order need no seek, as the file already stands at the next one.
    if (m_file.pos() != m_readPosition && !m_file.seek(m_readPosition)) {
        endOfFrames();
        return false;
    }

    char header[Kvx::AudioRecordHeader];
    if (section.second - m_readPosition < kCommonHeader || !readExact(header, kCommonHeader) || header[0] != 0) {
        endOfFrames();
        return false;
    }
    const int type = static_cast<unsigned char>(header[1]);
    const qint64 timestamp = beI64(header + 2);
    const qint32 storedSize = beI32(header + 10);
    const qint32 payloadSize = beI32(header + 14);
    const qint64 fields = type == 1 ? kVideoFields : type == 2 ? kAudioFields : 0;
    // Read before the bounds check below. Should these fields cross the section's end, the room
    // left is negative and even a stored size of 0 is refused.
    if (fields > 0 && !readExact(header + kCommonHeader, fields)) {
        endOfFrames();
        return false;
    }
    // The payload must fit what is left of the section.
    if (storedSize < 0 || payloadSize < 0 || storedSize > section.second - m_file.pos()) {
        CLOG_ERROR(kKvxReaderTag, "KvxReader::readNextFrame() record at {} past the frames end {}", m_readPosition,
                   section.second);
        endOfFrames();
        return false;
    }

    m_mediaType = type == 1 || type == 2 ? type : 0;
    m_timestampMsec = timestamp;
    m_storedSize = storedSize;
    m_payloadSize = payloadSize;
    if (type == 1) {
        const int frameType = static_cast<unsigned char>(header[24]);
        m_frameType = frameType == 1 || frameType == 2 ? frameType : 0;
        m_videoCodec = knownVideoCodec(static_cast<unsigned char>(header[25]));
        m_width = beI32(header + 26);
        m_height = beI32(header + 30);
        applyVideoTimingRules(m_frameType, timestamp);
    } else if (type == 2) {
        m_audioCodec = knownAudioCodec(static_cast<unsigned char>(header[24]));
        const int channels = static_cast<unsigned char>(header[25]);
        m_channels = channels == 1 || channels == 2 ? channels : 0;
        m_sampleRate = beI32(header + 26);
        m_bitsPerSample = beI32(header + 30);
        m_bitrate = beI32(header + 34);
    }

    m_payload.clear();
    if (storedSize > 0) {
        // Left uninitialized because the read fills it completely or the record is abandoned. Its
        // size has been checked against the section by now.
        QByteArray stored(storedSize, Qt::Uninitialized);
        if (!readExact(stored.data(), storedSize)) {
            endOfFrames();
            return false;
        }
        if (m_encrypted) {
            // In: the stored size; out: the decrypted size. The result is trimmed to the payload
            // size, so 112 decrypted bytes for a payload of 100 keep 100. A failed decryption
            // leaves the payload empty, which skips this record without ending playback.
            int length = storedSize;
            std::unique_ptr<char[]> plain(m_cipher.DecryptBuffer(stored.constData(), &length));
            if (plain && length > 0)
                m_payload = QByteArray(plain.get(), std::min(length, payloadSize));
        } else {
            stored.truncate(std::min(storedSize, payloadSize));
            m_payload = std::move(stored);
        }
    }
    // Replaces the size claimed by the header with the bytes actually held.
    m_payloadSize = m_payload.size();
    if (m_payload.isEmpty())
        m_mediaType = 0; // nothing to decode: read past, not pushed

    // On a hop m_readPosition must not be overwritten with the following record's offset, hence
    // the early return. The frame just read still counts.
    if (type == 1 && hopToNextKeyFrame(timestamp))
        return true;
    m_readPosition = m_file.pos();
    return true;
}

// Looks for a key frame in the direction of play, relying on an index in ascending time. With key
// frames at 0, 2000 and 4000 ms, a seek to 2500 goes to 4000 forward and to 2000 backward. At
// speed 0 the last step's direction decides.
void KvxReader::_seek(qint64 timeMsec)
{
    if (!hasSection(Kvx::SectionFrames))
        return;
    const auto section = m_sections.value(Kvx::SectionFrames);
    const bool forward = m_speed > 0.0f || (m_speed == 0.0f && m_lastStepForward);
    if (forward) {
        for (const auto& entry : m_keyFrameIndex) {
            if (entry.first >= timeMsec && entry.second >= section.first && entry.second < section.second) {
                m_readPosition = entry.second;
                return;
            }
        }
        // No key frame lies ahead, so the next read reports the end.
        m_readPosition = section.second;
        return;
    }
    for (auto it = m_keyFrameIndex.crbegin(); it != m_keyFrameIndex.crend(); ++it) {
        // An offset outside the frames would be refused by the next read.
        if (it->first <= timeMsec) {
            m_readPosition = it->second;
            return;
        }
    }
    // Nothing lies before the requested time. One byte before the frames is outside the section,
    // so the next read returns false.
    m_readPosition = section.first - 1;
}

void KvxReader::pushVideoFrame()
{
    auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(m_payload.constData()),
                                                    static_cast<size_t>(m_payload.size()));
    frame->frameType = m_frameType;
    frame->videoCodec = m_videoCodec;
    frame->width = m_width;
    frame->height = m_height;
    // release() resets the counter, so numbering starts at 0 again for each opened file.
    frame->frameSequence = m_videoCounter++;
    frame->timestampMsec = m_timestampMsec;
    frame->playbackTimeMsec = m_timestampMsec;
    frame->cseq = m_serial;
    frame->discontinuity = m_discontinuity;
    m_queue->push(frame);
}

void KvxReader::release()
{
    CLOG_DEBUG(kKvxReaderTag, "KvxReader::release()");
    // The stream lets go of the file before it is closed.
    m_stream.setDevice(nullptr);
    m_file.close();
    m_payload.clear();
    m_passwordBlock.clear();
    m_acceptedPassword.clear();
    m_encrypted = false;
    m_signature.clear();
    m_certificate.clear();
    m_queue->clear();
    m_videoCounter = m_audioCounter = 0;
    m_lastVideoTimeMsec = 0;
    m_hold = false;
    // Without sections, readNextFrame() and _seek() return at once until the next open has filled
    // the map again.
    m_sections.clear();
    m_readPosition = 0;
    m_lastKeyFrameTimeMsec = 0;
    m_keyFrameIntervalMsec = 0;
}

} // namespace Corvane::Media
