#pragma once

// Qt's own file dialog (the one both programs show where the desktop has
// none) keeps its file list current through an inotify watch on the folder
// it shows. Qt 5's reader of those watches blocks the whole window for good
// when a nested event loop (a modal step, a menu) takes the watch's events
// between the moment the event loop saw them and the moment it hands them
// over: it reads zero bytes from a blocking descriptor. The guard turns the
// watch off for every such dialog as it is shown; the list is read afresh
// each time a folder is opened in it, only changes made while a folder is
// open are not followed.

#include <QObject>

class QEvent;

namespace Corvane {

class FileDialogGuard : public QObject
{
    Q_OBJECT
public:
    // Filters the application's events (install it on the application).
    explicit FileDialogGuard(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Corvane
