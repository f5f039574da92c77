#pragma once

#include "MediaControl/FileReaderMediaControl.h"

#include "MediaSource/FFmpegFrameSource.h"

#include <QObject>

namespace Corvane::Media {

class QelReader;

// The media control of legacy backup files (.qel), with their privacy masks.
class QelMediaControl : public FileReaderMediaControl
{
    Q_OBJECT
public:
    // `sourceServices` lets a test give the reader and the source its clock.
    explicit QelMediaControl(QObject* parent, FFmpegFrameSource::Services sourceServices = {});
    ~QelMediaControl() override;

    QelReader* qelReader() const;
};

} // namespace Corvane::Media
