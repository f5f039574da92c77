/*
 * Mirrors the manager's jobs as list rows. A job announced by the manager gets a row appended; the
 * job's signals update that row, the row's signals reach changed(), and that tells the views which
 * role to read again. Stop requests go the other way, from a row through its job pointer to the
 * manager. The mutex around m_rows is recursive because the begin, end and dataChanged calls let
 * views call rowCount() and data() on the same thread while it is held. The signals are queued, so
 * one can arrive after its row has left the list.
 */
#include "Export/ExportVideoProgressModel.h"

#include "Export/ExportMediaItem.h"
#include "Export/ExportParam.h"
#include "Export/ExportProgressItem.h"
#include "Export/FileWriteManager.h"

#include <Records/DeviceChannel.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMutexLocker>
#include <QUrl>

#include <utility>

namespace Corvane::Media {

ExportVideoProgressModel::ExportVideoProgressModel(FileWriteManager& manager, std::shared_ptr<IMediaCoreLink> link,
                                                   QObject* parent)
    : QAbstractListModel(parent)
    , m_manager(manager)
    , m_link(std::move(link))
{
    qRegisterMetaType<Corvane::Media::ExportMediaItem*>("Corvane::Media::ExportMediaItem*");
    qRegisterMetaType<Corvane::Media::ExportProgressItem*>("Corvane::Media::ExportProgressItem*");
    connect(&m_manager, &FileWriteManager::exportMediaItemAdded, this,
            &ExportVideoProgressModel::onExportMediaItemAdded, Qt::QueuedConnection);
    connect(&m_manager, &FileWriteManager::endExportAll, this, &ExportVideoProgressModel::onEndExportAll,
            Qt::QueuedConnection);
    connect(&m_manager, &FileWriteManager::playerCopyFailed, this, &ExportVideoProgressModel::onPlayerCopyFailed,
            Qt::QueuedConnection);
}

void ExportVideoProgressModel::onPlayerCopyFailed(const QString& folder, const QString& reason)
{
    m_playerCopyProblem = folder + QStringLiteral(": ") + reason;
    emit playerCopyProblemChanged();
}

ExportVideoProgressModel::~ExportVideoProgressModel()
{
    QMutexLocker lock(&m_mutex);
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    // Rows are made without a parent, so the model must delete them itself.
    for (ExportProgressItem* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    endRemoveRows();
}

int ExportVideoProgressModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    QMutexLocker lock(&m_mutex);
    return m_rows.size();
}

QVariant ExportVideoProgressModel::data(const QModelIndex& index, int role) const
{
    QMutexLocker lock(&m_mutex);
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ExportProgressItem* row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return row->name();
    case ProgressRole:
        return row->progress();
    case IsFailedRole:
        return row->failed();
    case IsCanceledRole:
        return row->canceled();
    default:
        return {};
    }
}

QHash<int, QByteArray> ExportVideoProgressModel::roleNames() const
{
    return {{NameRole, "name"}, {ProgressRole, "progress"}, {IsFailedRole, "isFailed"}, {IsCanceledRole, "isCanceled"}};
}

void ExportVideoProgressModel::onExportMediaItemAdded(ExportMediaItem* item)
{
    if (!item)
        return;
    QMutexLocker lock(&m_mutex);
    const ExportParam& param = item->param();
    QString name;
    Core::DeviceChannel channel;
    // A link given to the constructor wins over the manager's. Without a match the channel name
    // stays empty; channel "Gate" with overlapped index 2 gives "Gate (Overlapped 2)" when
    // untranslated.
    const std::shared_ptr<IMediaCoreLink> link = m_link ? m_link : m_manager.coreLink();
    if (link && link->FindChannel(param.deviceId.toStdString(), param.channelId.toStdString(), channel))
        name = QString::fromStdString(channel.name);
    if (param.overlappedIndex != -1)
        name += QStringLiteral(" (") + QCoreApplication::translate("CorvaneLinguist", "Overlapped")
                + QLatin1Char(' ') + QString::number(param.overlappedIndex) + QLatin1Char(')');
    auto* row = new ExportProgressItem(name, item->progress(), param.fileDir, item);
    connect(item, &ExportMediaItem::progressChanged, row, &ExportProgressItem::onProgressChanged,
            Qt::QueuedConnection);
    connect(item, &ExportMediaItem::endExport, row, &ExportProgressItem::onEndExport, Qt::QueuedConnection);
    connect(row, &ExportProgressItem::progressChanged, this, &ExportVideoProgressModel::onProgressChanged,
            Qt::QueuedConnection);
    connect(row, &ExportProgressItem::failedChanged, this, &ExportVideoProgressModel::onFailedChanged,
            Qt::QueuedConnection);
    // The new row goes last: with 3 rows, first and last are both 3. The append must lie between
    // the two calls, or views lose track of the row count.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(row);
    endInsertRows();
    // A new job reopens the list until the manager's next endExportAll.
    m_exportFinished = false;
    emit exportFinishedChanged();
}

// Only compares pointers, so a queued signal from a row already removed finds no match and its
// pointer is not followed.
void ExportVideoProgressModel::changed(ExportProgressItem* item, int role)
{
    QMutexLocker lock(&m_mutex);
    const int row = m_rows.indexOf(item);
    if (row < 0)
        return;
    emit dataChanged(index(row), index(row), {role});
}

void ExportVideoProgressModel::onProgressChanged(ExportProgressItem* item) { changed(item, ProgressRole); }

void ExportVideoProgressModel::onFailedChanged(ExportProgressItem* item) { changed(item, IsFailedRole); }

void ExportVideoProgressModel::onEndExportAll()
{
    m_exportFinished = true;
    emit exportFinishedChanged();
}

// The caller holds the mutex and passes a valid index. deleteLater() keeps the row alive until
// control is back in the event loop, after directly connected views have handled the removal.
void ExportVideoProgressModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.takeAt(row)->deleteLater();
    endRemoveRows();
}

void ExportVideoProgressModel::clearFinishedItem()
{
    if (!m_playerCopyProblem.isEmpty()) {
        m_playerCopyProblem.clear();
        emit playerCopyProblemChanged();
    }
    QMutexLocker lock(&m_mutex);
    // The index moves on only past a row that stays, since a removal shifts the next row into its
    // place.
    for (int row = 0; row < m_rows.size();) {
        if (m_rows.at(row)->isActive())
            ++row;
        else
            removeRow(row);
    }
}

void ExportVideoProgressModel::stopExportItem(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_rows.size())
        return;
    ExportProgressItem* row = m_rows.at(index);
    // job() is null once the job is gone, and the cast then yields null too.
    m_manager.stopExport(qobject_cast<ExportMediaItem*>(row->job()), true);
    // A row with no progress yet vanishes; one that has moved stays, marked canceled.
    if (row->progress() != 0) {
        row->setCanceled(true);
        emit dataChanged(this->index(index), this->index(index), {IsCanceledRole});
    } else {
        removeRow(index);
    }
}

void ExportVideoProgressModel::stopAllExportItem()
{
    QMutexLocker lock(&m_mutex);
    for (int index = 0; index < m_rows.size();) {
        ExportProgressItem* row = m_rows.at(index);
        // Waiting jobs must not start while the others are being stopped.
        m_manager.stopExport(qobject_cast<ExportMediaItem*>(row->job()), false);
        // Progress 0 removes a row unless it failed. Rows at 0, 40, 100 and failed at 0 end up
        // removed, canceled, unchanged and kept as failed.
        if (row->progress() == 0 && !row->failed()) {
            removeRow(index);
            continue;
        }
        if (row->isActive()) {
            row->setCanceled(true);
            emit dataChanged(this->index(index), this->index(index), {IsCanceledRole});
        }
        ++index;
    }
}

void ExportVideoProgressModel::startExport(const QVariantMap& request)
{
    // No row is added here; it appears when the manager announces the job.
    m_manager.startExport(ExportParam::FromMap(request));
}

void ExportVideoProgressModel::openFilePath(int index)
{
    QString path;
    {
        QMutexLocker lock(&m_mutex);
        if (index < 0 || index >= m_rows.size())
            return;
        path = m_rows.at(index)->filePath();
    }
    // The mutex is already released here, so it is not held during the call out to the desktop.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Corvane::Media
