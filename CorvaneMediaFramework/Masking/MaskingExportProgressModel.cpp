/*
 * Holds the state of one export as properties and turns calls to the setters into change signals,
 * with the writer's result arriving as either a failure or full progress.
 */
#include "Masking/MaskingExportProgressModel.h"

#include <QDesktopServices>
#include <QUrl>

namespace Corvane::Media {

MaskingExportProgressModel::MaskingExportProgressModel(QObject* parent)
    : QObject(parent)
{
}

void MaskingExportProgressModel::onProgressChanged(int progress)
{
    // Stopping on an equal value keeps bindings that write back what they read from looping.
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

// A failure leaves the progress where it stood; success goes through onProgressChanged, so 100 is
// signalled just once.
void MaskingExportProgressModel::onWriteFinished(FileWriterBase::ErrorCode errorCode)
{
    if (errorCode != FileWriterBase::NoError)
        setFailed(true);
    else
        onProgressChanged(100);
}

void MaskingExportProgressModel::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void MaskingExportProgressModel::setCanceled(bool canceled)
{
    if (canceled == m_canceled)
        return;
    m_canceled = canceled;
    emit canceledChanged();
}

void MaskingExportProgressModel::setFilePath(const QString& filePath)
{
    if (filePath == m_filePath)
        return;
    m_filePath = filePath;
    emit filePathChanged();
}

void MaskingExportProgressModel::openFilePath()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_filePath));
}

} // namespace Corvane::Media
