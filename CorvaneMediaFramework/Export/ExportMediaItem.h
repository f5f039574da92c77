#pragma once

#include "Export/ExportParam.h"
#include "MediaControl/MediaControlBase.h"
#include "MediaWriter/FileWriterBase.h"

#include <CoreLink/IMediaCoreLink.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Corvane::Media {

class ExportMediaControl;

// One export job: drives one ExportMediaControl from start to its end and
// reports progress and the outcome. GUI thread only.
class ExportMediaItem : public QObject
{
    Q_OBJECT

public:
    using FreeSpaceQuery = std::function<std::int64_t(const QString& folder)>;

    ExportMediaItem(const ExportParam& param, std::shared_ptr<IMediaCoreLink> link, QObject* parent = nullptr);
    ~ExportMediaItem() override;

    const ExportParam& param() const { return m_param; }
    const QString& deviceId() const { return m_param.deviceId; }
    const QString& fileDir() const { return m_param.fileDir; }
    int progress() const { return m_progress; }
    // The running job's control; null before start and after the end.
    ExportMediaControl* control() const { return m_control; }

    // Made by the job for its control, so tests can shorten its periods.
    void setControlSetup(std::function<void(ExportMediaControl&)> setup) { m_controlSetup = std::move(setup); }
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }

    void start();
    // Ends the job without a report; the file is dropped where it stands.
    void stop();

signals:
    void endExport(Corvane::Media::ExportMediaItem* item, bool isFailed);
    void progressChanged(int progress);

public slots:
    void openResult(Corvane::Media::MediaControlBase::Error error);
    void onProgressChanged(int progress);
    void onWriteFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);

private:
    void dropControl();

    ExportParam m_param;
    std::shared_ptr<IMediaCoreLink> m_link;
    ExportMediaControl* m_control = nullptr;
    int m_progress = 0;
    bool m_ended = false;
    std::function<void(ExportMediaControl&)> m_controlSetup;
    FreeSpaceQuery m_freeSpace;
};

} // namespace Corvane::Media
