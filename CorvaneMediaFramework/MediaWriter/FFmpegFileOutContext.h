#pragma once

// Writes exported video into Matroska through FFmpeg's muxer, copying the
// frames as they came: one video stream, one audio stream when there is
// sound, and a SubRip stream that shows the recording's local date and time
// once a second. Files split at 2 GiB and whenever the stream format
// changes; each finished file is named after its times like .kvx exports
// (base_yyyyMMdd_hhmmss_hhmmss.mkv). No thread of its own: its writer calls
// it from one worker.

#include "Writer/OutputStreamClock.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;

namespace Corvane::Media {

struct MediaSourceFrameBase;
struct VideoSourceFrame;
struct AudioSourceFrame;

class FFmpegFileOutContext : public QObject
{
    Q_OBJECT
public:
    static constexpr int64_t DefaultSplitBytes = int64_t(1) << 31;
    // Audio kept while no video key frame has come: the last seconds only.
    static constexpr int64_t MaxAudioBeforeKeyFrameMsec = 3000;

    explicit FFmpegFileOutContext(QObject* parent = nullptr);
    ~FFmpegFileOutContext() override;

    void setFilePath(const QString& fileDir, const QString& fileName);
    bool DoWrite(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void CloseFile();

    const QString& lastFilePath() const { return m_lastFilePath; }
    // Tests: smaller splits, a clock they drive, a fixed subtitle text.
    void setSplitBytes(int64_t bytes) { m_splitBytes = bytes; }
    void setSteadyClock(std::function<std::chrono::steady_clock::time_point()> clock) { m_now = std::move(clock); }
    void setSubtitleText(std::function<QString(int64_t)> text) { m_subtitleText = std::move(text); }

signals:
    void writeFailed(QString message);
    void newFileCreated(QString filePath);

private:
    bool QueueSetup();
    bool SetupFirst();
    bool AllocContext();
    bool GenericVideoSetup(const VideoSourceFrame& frame);
    bool GenericAudioSetup(const AudioSourceFrame& frame);
    bool TimedTextSetup();
    bool OpenFile();
    bool WriteFile(const MediaSourceFrameBase& frame);
    bool WriteSubtitle(int64_t timestamp);
    bool FormatChanged(const MediaSourceFrameBase& frame) const;
    void FreeContext();
    void Fail(const QString& message);
    QString FinalPath() const;

    QString m_fileDir;
    QString m_fileName;
    QString m_filePath;
    QString m_lastFilePath;
    int m_splitCount = 1;
    bool m_opened = false;
    bool m_videoSeen = false;
    bool m_audioSeen = false;
    std::chrono::steady_clock::time_point m_firstKeyTime;
    std::deque<std::shared_ptr<MediaSourceFrameBase>> m_pending;

    AVFormatContext* m_format = nullptr;
    bool m_ioOpen = false;
    OutputStreamClock m_videoClock;
    OutputStreamClock m_audioClock;
    OutputStreamClock m_subtitleClock;
    AVCodecContext* m_audioDecoder = nullptr;
    AVCodecContext* m_subtitleEncoder = nullptr;
    int32_t m_videoCodec = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_audioCodec = 0;

    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    int64_t m_lastSubtitleSecond = 0;
    int64_t m_lastSubtitleTotal = 0;
    bool m_haveSubtitle = false;

    int64_t m_splitBytes = DefaultSplitBytes;
    std::function<std::chrono::steady_clock::time_point()> m_now;
    std::function<QString(int64_t)> m_subtitleText;
};

} // namespace Corvane::Media
