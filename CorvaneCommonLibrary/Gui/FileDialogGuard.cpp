/*
 * When a QFileDialog is about to be shown, switches off folder watching in the file system models
 * found beneath it; the event itself is passed on, not consumed.
 */
#include "FileDialogGuard.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>

namespace Corvane {

FileDialogGuard::FileDialogGuard(QObject* parent)
    : QObject(parent)
{
}

bool FileDialogGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            for (QFileSystemModel* model : dialog->findChildren<QFileSystemModel*>())
                model->setOption(QFileSystemModel::DontWatchForChanges, true);
    return QObject::eventFilter(watched, event);
}

} // namespace Corvane
