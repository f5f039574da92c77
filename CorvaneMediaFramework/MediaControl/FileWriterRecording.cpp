#include "MediaControl/FileWriterRecording.h"

#include "MediaWriter/FFmpegFileWriter.h"
#include "MediaWriter/KvxFileParam.h"
#include "MediaWriter/KvxFileWriter.h"

#include <Log.h>
#include <Media/MediaSourceFrameBase.h>
#include <Media/MediaSourceFrameQueue.h>

#include <QElapsedTimer>
#include <QLatin1String>

#include <chrono>
#include <thread>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kFileWriterRecordingTag = "[LocalRecording] ";
} // namespace

std::unique_ptr<FileWriterRecording> FileWriterRecording::Create(const QString& extension, const QString& folder,
                                                                 const QString& fileName,
                                                                 const std::string& channelName)
{
    std::unique_ptr<FileWriterRecording> recording(new FileWriterRecording());
    recording->m_queue = std::make_shared<MediaSourceFrameQueue>();
    if (extension == QLatin1String("mkv")) {
        auto writer = std::make_unique<FFmpegFileWriter>(recording->m_queue);
        writer->setFilePath(folder, fileName);
        recording->m_writer = std::move(writer);
    } else if (extension == QLatin1String("kvx")) {
        KvxFileParam param;
        param.channelName = QString::fromStdString(channelName);
        auto writer = std::make_unique<KvxFileWriter>(recording->m_queue);
        writer->setFileParam(folder, fileName, param);
        recording->m_writer = std::move(writer);
    } else {
        return nullptr;
    }
    return recording;
}

FileWriterRecording::~FileWriterRecording()
{
    if (!m_writer)
        return;
    auto* kvx = qobject_cast<KvxFileWriter*>(m_writer.get());
    auto* mkv = qobject_cast<FFmpegFileWriter*>(m_writer.get());
    if (kvx)
        kvx->finish();
    else if (mkv)
        mkv->finish();
    // The file is whole before the recording is gone; a disk that stalls
    // longer than the bound loses only the frames not yet written.
    QElapsedTimer waited;
    waited.start();
    const auto closed = [&] { return kvx ? kvx->status() == KvxFileWriter::Finished : mkv && mkv->closed(); };
    while (!closed() && waited.elapsed() < kFinishBoundMsec)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!closed())
        CLOG_ERROR(kFileWriterRecordingTag, "the recording's file was not closed within {} ms", kFinishBoundMsec);
    m_writer.reset();
}

void FileWriterRecording::write(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (m_writer)
        m_writer->write(frame);
}

} // namespace Corvane::Media
