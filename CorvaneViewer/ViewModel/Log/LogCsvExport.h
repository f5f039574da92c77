#pragma once

// One CSV export of a log table at a time, written on a pool thread so that
// a slow or odd target (a network folder, a full disk) never stops the
// window. The rows are taken by value when the export starts; the outcome
// comes back on the owner's thread as `finished`. An export still running
// when its owner goes ends on its own, and its outcome is dropped.

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

class LogCsvExport : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        bool ok = false;
        QString filePath;
        QString error;
    };

    explicit LogCsvExport(QObject* parent = nullptr);
    ~LogCsvExport() override;

    // Starts writing path/fileName. False, with `finished` emitted at once,
    // when an export is still running or the folder is not there.
    bool start(const QString& path, const QString& fileName, const QStringList& header, QList<QStringList> rows);
    bool running() const { return m_watcher.isRunning(); }

signals:
    // The file written, or the file and why it was not.
    void finished(bool ok, QString filePath, QString error);

private:
    QFutureWatcher<Outcome> m_watcher;
};

} // namespace Corvane::Viewer
