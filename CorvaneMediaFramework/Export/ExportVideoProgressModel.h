#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace Corvane::Media {

class ExportMediaItem;
class ExportProgressItem;
class FileWriteManager;

// The rows of the export progress window: one per export job added while
// the model exists, with its name, progress and outcome; stops one job or
// all, clears finished rows and opens a job's folder. GUI thread only.
class ExportVideoProgressModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool exportFinished READ exportFinished NOTIFY exportFinishedChanged)
    // The last folder the stand-alone player could not be copied into and
    // why ("folder: reason"); empty when none, cleared with the finished rows.
    Q_PROPERTY(QString playerCopyProblem READ playerCopyProblem NOTIFY playerCopyProblemChanged)

public:
    enum Roles { NameRole = 256, ProgressRole = 257, IsFailedRole = 258, IsCanceledRole = 259 };

    // `link` names the channels (none: the job list's link).
    explicit ExportVideoProgressModel(FileWriteManager& manager, std::shared_ptr<IMediaCoreLink> link = {},
                                      QObject* parent = nullptr);
    ~ExportVideoProgressModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool exportFinished() const { return m_exportFinished; }
    QString playerCopyProblem() const { return m_playerCopyProblem; }

    Q_INVOKABLE void clearFinishedItem();
    Q_INVOKABLE void stopExportItem(int index);
    Q_INVOKABLE void stopAllExportItem();
    Q_INVOKABLE void openFilePath(int index);
    // The export dialog's request for one job, as ExportParam's fields by
    // name ("highResolution" chooses the high backup stream); handed to
    // the job list.
    Q_INVOKABLE void startExport(const QVariantMap& request);

signals:
    void exportFinishedChanged();
    void playerCopyProblemChanged();

private slots:
    void onExportMediaItemAdded(Corvane::Media::ExportMediaItem* item);
    void onProgressChanged(Corvane::Media::ExportProgressItem* item);
    void onFailedChanged(Corvane::Media::ExportProgressItem* item);
    void onEndExportAll();
    void onPlayerCopyFailed(const QString& folder, const QString& reason);

private:
    void changed(ExportProgressItem* item, int role);
    void removeRow(int row);

    FileWriteManager& m_manager;
    std::shared_ptr<IMediaCoreLink> m_link;
    mutable QRecursiveMutex m_mutex;
    QList<ExportProgressItem*> m_rows;
    bool m_exportFinished = false;
    QString m_playerCopyProblem;
};

} // namespace Corvane::Media
