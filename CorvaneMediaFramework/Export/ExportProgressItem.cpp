/*
 * Keeps one row's state as its job reports it and passes changes on with the row itself as
 * argument.
 */
#include "Export/ExportProgressItem.h"

namespace Corvane::Media {

ExportProgressItem::ExportProgressItem(const QString& name, int progress, const QString& filePath, QObject* job)
    : m_name(name)
    , m_progress(progress)
    , m_job(job)
    , m_filePath(filePath)
{
}

void ExportProgressItem::onProgressChanged(int progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged(this);
}

void ExportProgressItem::onEndExport(void* /*item*/, bool isFailed)
{
    m_failed = isFailed;
    // Sent for a success too, with failed() then false.
    emit failedChanged(this);
}

} // namespace Corvane::Media
