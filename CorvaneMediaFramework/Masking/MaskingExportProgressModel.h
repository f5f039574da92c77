#pragma once

#include "MediaWriter/FileWriterBase.h"

#include <QObject>
#include <QString>

namespace Corvane::Media {

// What the masking screen shows of one masked export: its progress in
// percent, whether it failed or was stopped, and the folder it writes into.
// Each value signals only when it changes. GUI thread; the transcoder's
// reports arrive queued.
class MaskingExportProgressModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int progress READ progress WRITE onProgressChanged NOTIFY progressChanged)
    Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY failedChanged)
    Q_PROPERTY(bool canceled READ canceled WRITE setCanceled NOTIFY canceledChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)

public:
    explicit MaskingExportProgressModel(QObject* parent = nullptr);

    int progress() const { return m_progress; }
    bool failed() const { return m_failed; }
    bool canceled() const { return m_canceled; }
    QString filePath() const { return m_filePath; }

    void setFailed(bool failed);
    void setCanceled(bool canceled);
    void setFilePath(const QString& filePath);

    // Opens the output folder with the desktop's file handler.
    Q_INVOKABLE void openFilePath();

signals:
    void progressChanged();
    void failedChanged();
    void canceledChanged();
    void filePathChanged();

public slots:
    void onProgressChanged(int progress);
    // Any code but NoError fails the export; NoError completes it (100).
    void onWriteFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);

private:
    int m_progress = 0;
    bool m_failed = false;
    bool m_canceled = false;
    QString m_filePath;
};

} // namespace Corvane::Media
