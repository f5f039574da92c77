// Qt's own file dialog stops watching its folder once shown under the guard
// (a watch whose events a nested event loop takes would block the window).

#include "FileDialogGuard.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool Watches(const QFileDialog& dialog)
{
    const QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
    return model && !model->testOption(QFileSystemModel::DontWatchForChanges);
}

TEST(FileDialogGuard, QtsOwnDialogStopsWatchingItsFolderWhenShown)
{
    QTemporaryDir folder;
    for (const bool guarded : {false, true}) {
        Corvane::FileDialogGuard guard;
        if (guarded)
            qApp->installEventFilter(&guard);
        QFileDialog dialog(nullptr, QString(), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        ASSERT_NE(dialog.findChild<QFileSystemModel*>(), nullptr);
        EXPECT_TRUE(Watches(dialog)) << guarded;
        dialog.show();
        EXPECT_EQ(Watches(dialog), !guarded) << guarded;
        dialog.hide();
        if (guarded)
            qApp->removeEventFilter(&guard);
    }
}

} // namespace
