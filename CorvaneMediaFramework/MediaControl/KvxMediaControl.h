#pragma once

#include "MediaControl/FileReaderMediaControl.h"

#include "MediaSource/FFmpegFrameSource.h"

#include <QObject>

namespace Corvane::Media {

class KvxReader;

// The media control of our own export files (.kvx).
class KvxMediaControl : public FileReaderMediaControl
{
    Q_OBJECT
public:
    // `sourceServices` lets a test give the reader and the source its clock.
    explicit KvxMediaControl(QObject* parent, FFmpegFrameSource::Services sourceServices = {});
    ~KvxMediaControl() override;

    KvxReader* kvxReader() const;
};

} // namespace Corvane::Media
