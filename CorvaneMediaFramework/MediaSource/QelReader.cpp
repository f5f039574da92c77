#include "MediaSource/QelReader.h"

#include "Log.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/QelLayout.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Corvane::Media {

namespace {
constexpr const char* kQelReaderTag = "[QelReader] ";

const uint8_t* bytes(const char* data)
{
    return reinterpret_cast<const uint8_t*>(data);
}
quint32 beU32(const char* at)
{
    return qFromBigEndian<quint32>(at);
}
quint32 beU24(const char* at)
{
    const uint8_t* b = bytes(at);
    return (quint32(b[0]) << 16) | (quint32(b[1]) << 8) | quint32(b[2]);
}
// A 32-bit field taken as a size or rate; out of int range gives 0.
int field(quint32 value)
{
    return value <= quint32(std::numeric_limits<int>::max()) ? int(value) : 0;
}
int clampInt(qint64 value)
{
    return value >= 0 && value <= std::numeric_limits<int>::max() ? int(value) : 0;
}
QByteArray fieldText(const char* at, int width)
{
    const void* nul = std::memchr(at, 0, static_cast<size_t>(width));
    return QByteArray(at, nul ? static_cast<int>(static_cast<const char*>(nul) - at) : width);
}
} // namespace

QelReader::QelReader(std::shared_ptr<IMediaClock> clock, QObject* parent)
    : FileReaderBase(std::move(clock), parent)
{
    m_readPosition = -1;
    CLOG_DEBUG(kQelReaderTag, "QelReader() THREAD START");
}

QelReader::~QelReader()
{
    stopWorker();
    release();
    CLOG_DEBUG(kQelReaderTag, "~QelReader() THREAD END");
}

QString QelReader::deviceName() const
{
    return QString::fromUtf8(m_infoText1);
}

bool QelReader::readExact(char* data, qint64 count)
{
    return count >= 0 && m_file.read(data, count) == count;
}

bool QelReader::readPackedA(qint64 at, qint32* value)
{
    char packed[Qel::PackedSize];
    if (at < 0 || !m_file.seek(at) || !readExact(packed, Qel::PackedSize))
        return false;
    *value = Qel::unpackA(bytes(packed));
    return true;
}

qint64 QelReader::tableLength(qint64 at)
{
    const qint64 tail = m_file.size() - Qel::TailSize;
    qint32 length = 0;
    if (at < 0 || at + Qel::PackedSize > tail || !readPackedA(at, &length))
        return -1;
    if (length < 0 || length > tail - at - Qel::PackedSize) {
        CLOG_ERROR(kQelReaderTag, "QelReader: table at {} of {} bytes runs past the tail at {}", at, length, tail);
        return -1;
    }
    return length;
}

void QelReader::endOfFrames()
{
    m_file.seek(m_framesEnd);
    m_readPosition = m_framesEnd;
}

void QelReader::_open()
{
    release();
    const QString path = m_requestedPath;
    if (!openContainerFile(m_file, path, "qel", kQelReaderTag, "QelReader"))
        return;
    m_stream.setDevice(&m_file);
    m_privacyMasks.clear();
    m_headerLength = Qel::HeaderWithoutInfo;
    loadKeyFrameIndex();
    loadTimelines();
    loadInfos();

    if (m_applyLocalOffset) {
        const QDateTime now = QDateTime::currentDateTime();
        m_localOffsetMsec = qint64(QTimeZone::systemTimeZone().standardTimeOffset(now)) * 1000;
        for (auto& entry : m_keyFrameIndex)
            entry.first -= m_localOffsetMsec;
        for (auto& range : m_recordedRanges) {
            range.first -= m_localOffsetMsec;
            range.second -= m_localOffsetMsec;
        }
    }
    if (!hasWholeRecord()) {
        // Nothing here can be played: say so rather than open to nothing.
        CLOG_ERROR(kQelReaderTag, "QelReader::_open() no whole record at the start of the file. fileName={}",
                   path.toStdString());
        release();
        emit openResult(MediaControlBase::ResourceError);
        return;
    }
    m_file.seek(0);
    m_readPosition = 0;
    emit openResult(m_encrypted ? MediaControlBase::PasswordRequired : MediaControlBase::NoError);
}

bool QelReader::hasWholeRecord()
{
    const int h = m_headerLength;
    char header[Qel::HeaderWithoutInfo];
    if (m_framesEnd < h || !m_file.seek(0) || !readExact(header, h) || header[0] != 0)
        return false;
    const uint8_t startCode = bytes(header)[1];
    if (startCode != Qel::VideoStartCode && startCode != Qel::AudioStartCode)
        return false;
    const qint64 recordLength = h == Qel::HeaderWithEncryption ? qint64(beU32(header + 21)) : qint64(beU24(header + 21));
    const qint64 storedLength = recordLength - h;
    return storedLength > 0 && storedLength <= m_framesEnd - h;
}

void QelReader::loadKeyFrameIndex()
{
    m_keyFrameIndex.clear();
    m_keyFrameCount = 0;
    m_framesEnd = 0;
    if (!m_file.isOpen())
        return;
    qint32 framesEnd = 0;
    if (!readPackedA(m_file.size() - Qel::PackedSize, &framesEnd))
        return;
    if (framesEnd < 0 || framesEnd + Qel::PackedSize > m_file.size() - Qel::TailSize) {
        CLOG_ERROR(kQelReaderTag, "QelReader::loadKeyFrameIndex() frames end {} outside the file. fileName={}", framesEnd,
                   m_requestedPath.toStdString());
        return; // frames end stays 0: nothing is read
    }
    m_framesEnd = framesEnd;
    // A damaged table leaves the records playable from the start, without seeking.
    const qint64 length = tableLength(framesEnd);
    if (length < 0)
        return;
    m_keyFrameCount = length / Qel::TableEntrySize;
    m_keyFrameIndex.reserve(static_cast<int>(m_keyFrameCount));
    char entry[Qel::TableEntrySize];
    for (qint64 i = 0; i < m_keyFrameCount && readExact(entry, Qel::TableEntrySize); ++i)
        m_keyFrameIndex.append(qMakePair(qint64(Qel::unpackA(bytes(entry + 6))) * 1000,
                                         qint64(Qel::unpackB(bytes(entry + 1)))));
}

void QelReader::loadTimelines()
{
    m_recordedRanges.clear();
    m_timelineCount = 0;
    m_infoStart = 0;
    if (!m_file.isOpen())
        return;
    m_infoEnd = m_file.size() - Qel::TailSize;
    qint32 timeline = 0;
    if (!readPackedA(m_infoEnd, &timeline))
        return;
    const qint64 length = tableLength(timeline);
    if (length < 0 || length / Qel::TableEntrySize == 0)
        return;
    m_timelineCount = length / Qel::TableEntrySize;

    // A range starts at the first key frame (in file order) at or after
    // its start. Found through the times sorted, with the earliest file
    // position among the later times, so large tables stay fast.
    std::vector<std::pair<qint64, int>> byTime;
    byTime.reserve(static_cast<size_t>(m_keyFrameIndex.size()));
    for (int i = 0; i < m_keyFrameIndex.size(); ++i)
        byTime.emplace_back(m_keyFrameIndex[i].first, i);
    std::sort(byTime.begin(), byTime.end());
    std::vector<int> firstFrom(byTime.size() + 1, std::numeric_limits<int>::max());
    for (size_t i = byTime.size(); i-- > 0;)
        firstFrom[i] = std::min(firstFrom[i + 1], byTime[i].second);

    char entry[Qel::TableEntrySize];
    for (qint64 i = 0; i < m_timelineCount && readExact(entry, Qel::TableEntrySize); ++i) {
        qint64 start = qint64(Qel::unpackB(bytes(entry + 1))) * 1000;
        qint64 end = std::max(qint64(Qel::unpackA(bytes(entry + 6))) * 1000, start);
        const auto at = std::lower_bound(byTime.begin(), byTime.end(), std::make_pair(start, -1));
        const int first = firstFrom[static_cast<size_t>(at - byTime.begin())];
        if (first != std::numeric_limits<int>::max())
            start = m_keyFrameIndex[first].first;
        end = std::max(end, start);
        m_recordedRanges.append(qMakePair(start, end));
    }
    m_infoStart = m_file.pos();
}

void QelReader::loadInfos()
{
    if (m_infoStart == 0) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() call loadTimelines() before loadInfos()");
        return;
    }
    if (m_infoStart >= m_infoEnd || m_infoStart + Qel::TextsSize > m_infoEnd) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() file end before device name");
        return;
    }
    m_headerLength = Qel::HeaderTextsOnly;
    char texts[Qel::TextsSize];
    if (!m_file.seek(m_infoStart) || !readExact(texts, Qel::TextsSize))
        return;
    m_infoText1 = fieldText(texts, 256);
    m_infoText2 = fieldText(texts + 256, 256);
    m_infoShort1 = fieldText(texts + 512, 20);
    m_infoShort2 = fieldText(texts + 532, 20);
    if (m_infoText1.isEmpty())
        m_infoText1 = !m_infoShort2.isEmpty() ? m_infoShort2 : m_infoShort1;

    if (m_file.pos() + 5 > m_infoEnd) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() file end before encryption");
        return;
    }
    m_headerLength = Qel::HeaderWithEncryption;
    m_encrypted = false;
    m_passwordBlock.clear();
    char flag[5];
    if (!readExact(flag, 5))
        return;
    if (flag[0] == 1) {
        const quint32 length = beU32(flag + 1);
        if (length > 0) {
            // A block longer than what is left is damaged: the file stays
            // protected and no password opens it.
            m_encrypted = true;
            if (qint64(length) <= m_infoEnd - m_file.pos()) {
                m_passwordBlock.resize(static_cast<int>(length));
                if (!readExact(m_passwordBlock.data(), length))
                    m_passwordBlock.clear();
            } else {
                CLOG_ERROR(kQelReaderTag, "QelReader::loadInfos() password block past the information block. fileName={}",
                           m_requestedPath.toStdString());
                return;
            }
        }
    }

    if (m_file.pos() >= m_infoEnd) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() file end after encryption");
        return;
    }
    m_file.seek(m_file.pos() + Qel::DewarpingSize);
    if (m_file.pos() >= m_infoEnd) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() file end after Dewarping Information");
        return;
    }
    m_file.seek(m_file.pos() + Qel::MetadataSize);
    if (m_file.pos() >= m_infoEnd) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() file end after MetaData");
        return;
    }
    if (!loadPrivacyMasking())
        return;

    // 4 bytes or fewer before the tail: no more fields.
    const auto ended = [this] { return m_file.pos() >= m_infoEnd - 4; };
    if (ended())
        return;
    m_file.seek(m_file.pos() + Qel::ReservedSize);
    for (int block = 0; block < 2; ++block) {
        if (ended())
            return;
        char length[4];
        if (!readExact(length, 4))
            return;
        m_file.seek(m_file.pos() + qint64(beU32(length)));
    }
    if (ended())
        return;
    CLOG_DEBUG(kQelReaderTag, "QelReader::loadInfos() timezone exist");
    m_applyLocalOffset = false;
}

bool QelReader::loadPrivacyMasking()
{
    char countBytes[4];
    if (m_file.pos() + 4 > m_infoEnd || !readExact(countBytes, 4))
        return false;
    const quint32 count = beU32(countBytes);
    CLOG_DEBUG(kQelReaderTag, "QelReader::loadPrivacyMasking() maskingCount:{}", count);
    if (qint64(count) * Qel::MaskEntrySize > m_infoEnd - m_file.pos()) {
        CLOG_ERROR(kQelReaderTag, "QelReader::loadPrivacyMasking() {} masks do not fit the information block. fileName={}",
                   count, m_requestedPath.toStdString());
        return false;
    }
    char entry[Qel::MaskEntrySize];
    for (quint32 i = 0; i < count; ++i) {
        if (!readExact(entry, Qel::MaskEntrySize))
            return false;
        MaskItem mask(static_cast<int>(i), MaskItem::Fixed);
        const bool singleKey = entry[0] != 0;
        m_maskStyleMode = entry[1] == 0 ? 1 : 0;
        const qint64 start = qint64(beU32(entry + 2)) * 1000;
        const qint64 end = qint64(beU32(entry + 6)) * 1000;
        const qint16 left = qFromBigEndian<qint16>(entry + 10);
        const qint16 top = qFromBigEndian<qint16>(entry + 12);
        const qint16 right = qFromBigEndian<qint16>(entry + 14);
        const qint16 bottom = qFromBigEndian<qint16>(entry + 16);
        const QRectF rect(left / 320.0f, top / 240.0f, (right - left) / 320.0f, (bottom - top) / 240.0f);
        CLOG_DEBUG(kQelReaderTag, "QelReader::loadPrivacyMasking() rect:{} {} {} {}", rect.x(), rect.y(), rect.width(),
                   rect.height());
        mask.removeRectsFrom(start, rect);
        if (!singleKey)
            mask.removeRectsFrom(end, rect);
        m_privacyMasks.append(mask);
    }
    return true;
}

void QelReader::_checkPassword()
{
    m_acceptedPassword.clear();
    if (!m_encrypted) {
        emit openResult(MediaControlBase::NoError);
        return;
    }
    if (m_passwordBlock.isEmpty())
        return;
    const QByteArray key = m_requestedPassword.toUtf8().left(Qel::MaxPasswordBytes);
    if (m_cipher.SetKeyData(key.constData(), key.size()) != 0)
        return;
    int length = m_passwordBlock.size();
    std::unique_ptr<char[]> plain(m_cipher.DecryptBuffer(m_passwordBlock.constData(), &length));
    const int textLength = static_cast<int>(sizeof(Qel::VerificationText) - 1);
    if (!plain || length != textLength || std::memcmp(plain.get(), Qel::VerificationText, textLength) != 0)
        return; // a wrong password: no answer
    m_acceptedPassword = m_requestedPassword;
    emit openResult(MediaControlBase::NoError);
}

bool QelReader::readPayload(qint64 storedLength, qint64 payloadLength, QByteArray* out)
{
    out->clear();
    if (storedLength < 0 || storedLength > m_framesEnd - m_file.pos())
        return false;
    if (storedLength == 0)
        return true;
    QByteArray stored(static_cast<int>(storedLength), Qt::Uninitialized);
    if (!readExact(stored.data(), storedLength))
        return false;
    const int keep = static_cast<int>(std::clamp<qint64>(payloadLength, 0, storedLength));
    if (m_encrypted) {
        int length = stored.size();
        std::unique_ptr<char[]> plain(m_cipher.DecryptBuffer(stored.constData(), &length));
        if (plain && length > 0)
            *out = QByteArray(plain.get(), std::min(length, keep));
    } else {
        stored.truncate(keep);
        *out = std::move(stored);
    }
    return true;
}

bool QelReader::readNextFrame()
{
    if (!m_file.isOpen() || m_framesEnd == 0 || m_readPosition < 0 || m_readPosition >= m_framesEnd)
        return false;
    if (m_encrypted && m_acceptedPassword.isEmpty())
        return false;
    if (m_file.pos() != m_readPosition)
        m_file.seek(m_readPosition);

    const int h = m_headerLength;
    char header[Qel::HeaderWithoutInfo];
    if (m_framesEnd - m_readPosition < h || !readExact(header, h) || header[0] != 0) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::readNextFrame() header read failed");
        endOfFrames();
        return false;
    }
    m_maskRects.clear();
    const uint8_t startCode = bytes(header)[1];
    const int codecCode = bytes(header)[3] & 0x0f;
    const uint8_t byte4 = bytes(header)[4];
    const uint8_t byte5 = bytes(header)[5];
    m_mediaType = startCode == Qel::VideoStartCode ? 1 : startCode == Qel::AudioStartCode ? 2 : 0;
    bool maskFollows = false;
    if (m_mediaType == 1) {
        m_frameType = byte4 == 1 || byte4 == 2 ? byte4 : byte4 == Qel::MaskFrameType ? 3 : 0;
        m_videoCodec = Qel::videoCodec(codecCode);
        maskFollows = byte5 != 0;
    } else if (m_mediaType == 2) {
        m_audioCodec = Qel::audioCodec(codecCode);
        m_channels = byte4 == 1 || byte4 == 2 ? byte4 : 0;
    }

    m_recordSecond = Qel::unpackA(bytes(header + 6));
    m_unadjustedTimestampMsec = m_recordSecond * 1000;
    m_timestampMsec = m_unadjustedTimestampMsec;
    m_secondTimeMsec = qint64(quint32(Qel::unpackA(bytes(header + 11))));
    if (m_applyLocalOffset) {
        m_timestampMsec -= m_localOffsetMsec;
        m_secondTimeMsec -= m_localOffsetMsec;
    }

    qint64 recordLength = 0;
    qint64 payloadLength = 0;
    if (h == Qel::HeaderWithEncryption) {
        recordLength = beU32(header + 21);
        payloadLength = beU32(header + 49);
    } else {
        recordLength = beU24(header + 21);
    }
    const qint64 storedLength = recordLength - h;
    if (h != Qel::HeaderWithEncryption)
        payloadLength = storedLength;
    const int fieldsAt = h == Qel::HeaderWithEncryption ? 25 : 24;
    if (h == Qel::HeaderWithoutInfo) {
        const QSize size = Qel::resolution(byte5);
        m_width = size.width();
        m_height = size.height();
    } else if (m_mediaType == 1) {
        m_width = field(beU32(header + fieldsAt));
        m_height = field(beU32(header + fieldsAt + 4));
    } else if (m_mediaType == 2) {
        m_bitsPerSample = field(beU32(header + fieldsAt));
        const quint32 rate = beU32(header + fieldsAt + 4);
        m_sampleRate = m_audioCodec == 5 && h == Qel::HeaderWithEncryption ? Qel::aacSampleRate(rate)
                                                                          : clampInt(qint64(rate) * 1000);
    }

    if (m_mediaType == 1) {
        applyVideoTimingRules(m_frameType, m_timestampMsec);
    } else if (m_mediaType == 2) {
        switch (m_audioCodec) {
        case 5: // AAC
            m_bitrate = 48000;
            m_bitsPerSample = m_sampleRate != 0 ? 48000 / m_sampleRate : 0;
            m_channels = 1;
            break;
        case 4: // G.726
            m_bitrate = clampInt(qint64(m_bitsPerSample) * m_sampleRate);
            break;
        case 1: // G.711 mu-law
            m_sampleRate = 8000;
            m_bitrate = 64000;
            m_bitsPerSample = 8;
            m_channels = 1;
            break;
        default: break;
        }
    }

    if (!readPayload(storedLength, payloadLength, &m_payload)) {
        CLOG_ERROR(kQelReaderTag, "QelReader::readNextFrame() record at {} of {} bytes past the frames end {}",
                   m_readPosition, recordLength, m_framesEnd);
        endOfFrames();
        return false;
    }
    m_storedSize = static_cast<int>(storedLength);
    m_payloadSize = m_payload.size();
    // A mask record on its own has no picture; nothing to decode either.
    if (m_payload.isEmpty() || (m_mediaType == 1 && m_frameType == 3))
        m_mediaType = 0;

    if (m_mediaType == 1 && maskFollows)
        readNextMaskFrame();
    if (m_mediaType == 1 && hopToNextKeyFrame(m_timestampMsec))
        return true;
    m_readPosition = m_file.pos();
    return true;
}

void QelReader::readNextMaskFrame()
{
    const qint64 at = m_file.pos();
    if (at >= m_framesEnd)
        return;
    const int h = m_headerLength;
    char header[Qel::HeaderWithoutInfo];
    if (m_framesEnd - at < h || !readExact(header, h) || header[0] != 0) {
        CLOG_DEBUG(kQelReaderTag, "QelReader::readNextMaskFrame() header read failed");
        endOfFrames();
        return;
    }
    const uint8_t startCode = bytes(header)[1];
    const uint8_t frameType = bytes(header)[4];
    if (startCode != Qel::VideoStartCode || frameType != Qel::MaskFrameType) {
        m_file.seek(at); // an ordinary record: read again as the next one
        CLOG_DEBUG(kQelReaderTag, "QelReader::readNextMaskFrame() QEL_START_CODE={}, QEL_VIDEO_FRAME_TYPE={}", startCode,
                   frameType);
        return;
    }
    const qint64 storedLength = qint64(beU32(header + 21)) - h;
    const qint64 payloadLength = h > 52 ? qint64(beU32(header + 49)) : 0;
    QByteArray payload;
    if (!readPayload(storedLength, payloadLength, &payload)) {
        CLOG_ERROR(kQelReaderTag, "QelReader::readNextMaskFrame() mask record at {} past the frames end {}", at, m_framesEnd);
        endOfFrames();
        return;
    }
    // Rectangles are in pixels of the picture before; without its size
    // there is nothing to place them by.
    if (m_width <= 0 || m_height <= 0)
        return;
    const double width = m_width;
    const double height = m_height;
    for (int i = 0; i + Qel::MaskRectEntrySize <= payload.size(); i += Qel::MaskRectEntrySize) {
        const char* e = payload.constData() + i;
        m_maskStyleMode = qFromLittleEndian<qint32>(e) == 0 ? 1 : 0;
        m_maskRects.append(QRectF(qFromLittleEndian<qint32>(e + 8) / width, qFromLittleEndian<qint32>(e + 12) / height,
                                  qFromLittleEndian<qint32>(e + 16) / width,
                                  qFromLittleEndian<qint32>(e + 20) / height));
    }
}

void QelReader::_seek(qint64 timeMsec)
{
    const bool forward = m_speed > 0.0f || (m_speed == 0.0f && m_lastStepForward);
    if (forward) {
        for (const auto& entry : m_keyFrameIndex) {
            if (entry.first >= timeMsec && entry.second >= 0 && entry.second < m_framesEnd) {
                m_readPosition = entry.second;
                return;
            }
        }
        m_readPosition = m_framesEnd;
    } else {
        for (auto it = m_keyFrameIndex.crbegin(); it != m_keyFrameIndex.crend(); ++it) {
            if (it->first <= timeMsec) {
                m_readPosition = it->second;
                return;
            }
        }
        m_readPosition = -1;
    }
    m_secondBase = 0;
}

void QelReader::pushVideoFrame()
{
    auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(m_payload.constData()),
                                                    static_cast<size_t>(m_payload.size()));
    frame->videoCodec = m_videoCodec;
    frame->frameSequence = m_videoCounter++;
    frame->width = m_width;
    frame->height = m_height;
    frame->frameType = m_frameType;
    frame->cseq = m_serial;
    frame->discontinuity = m_discontinuity;
    if (m_secondBase != 0 && m_recordSecond == m_lastSecond) {
        frame->timestampMsec = m_timestampMsec + m_secondTimeMsec - m_secondBase;
    } else {
        frame->timestampMsec = m_timestampMsec;
        m_secondBase = m_secondTimeMsec;
        m_lastSecond = m_recordSecond;
    }
    frame->playbackTimeMsec = m_secondTimeMsec;
    const int32_t flag = m_maskStyleMode != 1 ? 1 : 0;
    for (const MaskItem& mask : m_privacyMasks) {
        QRectF rect;
        if (mask.rectAt(m_unadjustedTimestampMsec, &rect))
            frame->masks.push_back({flag, 0, float(rect.x()), float(rect.y()), float(rect.width()),
                                    float(rect.height())});
    }
    for (const QRectF& rect : m_maskRects)
        frame->masks.push_back(
            {flag, 1, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height())});
    m_queue->push(frame);
}

void QelReader::release()
{
    CLOG_DEBUG(kQelReaderTag, "QelReader::release()");
    m_stream.setDevice(nullptr);
    m_file.close();
    m_payload.clear();
    m_passwordBlock.clear();
    m_acceptedPassword.clear();
    m_encrypted = false;
    m_queue->clear();
    m_videoCounter = m_audioCounter = 0;
    m_lastVideoTimeMsec = 0;
    m_hold = false;
    m_readPosition = -1;
    m_lastKeyFrameTimeMsec = 0;
    m_keyFrameIntervalMsec = 0;
    m_framesEnd = 0;
}

} // namespace Corvane::Media
