#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvane::Media {

// One row of the export progress list: the name shown, the job's progress
// and outcome, and the job's folder. The job is only handed back to the
// manager, which compares it with the jobs it holds.
class ExportProgressItem : public QObject
{
    Q_OBJECT

public:
    ExportProgressItem(const QString& name, int progress, const QString& filePath, QObject* job);

    const QString& name() const { return m_name; }
    int progress() const { return m_progress; }
    // Null once the job is gone.
    QObject* job() const { return m_job.data(); }
    bool failed() const { return m_failed; }
    bool canceled() const { return m_canceled; }
    void setCanceled(bool canceled) { m_canceled = canceled; }
    const QString& filePath() const { return m_filePath; }
    // Running or waiting: neither complete, failed nor canceled.
    bool isActive() const { return m_progress != 100 && !m_failed && !m_canceled; }

signals:
    void progressChanged(Corvane::Media::ExportProgressItem* item);
    void failedChanged(Corvane::Media::ExportProgressItem* item);

public slots:
    void onProgressChanged(int progress);
    void onEndExport(void* item, bool isFailed);

private:
    QString m_name;
    int m_progress = 0;
    QPointer<QObject> m_job;
    bool m_failed = false;
    bool m_canceled = false;
    QString m_filePath;
};

} // namespace Corvane::Media
