/*
 * Runs a CSV write on a thread pool thread and reports its outcome through one signal. start()
 * refuses a bad folder or a second export at once, and otherwise gives the job to the watcher.
 * When the job ends, the watcher's handler passes the stored Outcome on as `finished`, so refusals
 * and completed writes reach listeners the same way.
 */
#include "LogCsvExport.h"

#include "LogCsvWriter.h"

#include <Log.h>

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace Corvane::Viewer {

LogCsvExport::LogCsvExport(QObject* parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, [this] {
        const Outcome outcome = m_watcher.result();
        if (!outcome.ok)
            CLOG_ERROR(Corvane::LogTag::None, "CSV export to {} failed: {}", outcome.filePath.toStdString(),
                       outcome.error.toStdString());
        emit finished(outcome.ok, outcome.filePath, outcome.error);
    });
}

LogCsvExport::~LogCsvExport()
{
    // The write owns copies of everything it uses; the watcher going away
    // only drops its outcome.
    m_watcher.disconnect();
}

bool LogCsvExport::start(const QString& path, const QString& fileName, const QStringList& header,
                         QList<QStringList> rows)
{
    // Built before the checks so that a refusal can name the file too.
    const QString filePath = QDir(path).filePath(fileName);
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        emit finished(false, filePath, QStringLiteral("the folder does not exist"));
        return false;
    }
    // The watcher follows one future at a time; setting another here would lose the running
    // export's outcome.
    if (m_watcher.isRunning()) {
        emit finished(false, filePath, QStringLiteral("an export is still being written"));
        return false;
    }
    // The lambda captures values and not `this`, so the job never touches this object.
    m_watcher.setFuture(QtConcurrent::run([path, fileName, filePath, header, rows = std::move(rows)] {
        Outcome outcome;
        outcome.filePath = filePath;
        outcome.ok = WriteCsvFile(path, fileName, header, rows, &outcome.error);
        return outcome;
    }));
    return true;
}

} // namespace Corvane::Viewer
