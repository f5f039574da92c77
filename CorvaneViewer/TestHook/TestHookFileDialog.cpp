/*
 * Finds the Qt file dialog on screen and works it through its own child widgets with simulated
 * mouse and key input. A request with choose types a path and presses accept, a true cancel
 * presses reject, and with neither the reply describes the dialog. No dialog is remembered between
 * requests, so each one looks it up afresh.
 */
#include "TestHookFileDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace Corvane::TestHook {

namespace {

QJsonObject failure(const QString& error)
{
    return {{"ok", false}, {"error", error}};
}

QFileDialog* shownDialog()
{
    // Widgets need a QApplication; under a plain QGuiApplication the answer is null without a
    // search.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QAbstractButton* buttonOf(QFileDialog* dialog, QDialogButtonBox::ButtonRole role)
{
    // The name is internal to Qt's widget dialog; where it is not found, null makes the later
    // press fail.
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

bool press(QAbstractButton* button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    // The click is delivered before this returns, so callers can check at once whether the dialog
    // closed; true only means it was sent.
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace

bool TestHookFileDialog::isOpen()
{
    return shownDialog() != nullptr;
}

// Writes error only on failure, and needs it non-null.
bool TestHookFileDialog::choose(const QString& path, QString* error)
{
    QFileDialog* dialog = shownDialog();
    if (!dialog) {
        *error = QStringLiteral("no file dialog is shown");
        return false;
    }
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) {
        *error = QStringLiteral("the dialog has no name field");
        return false;
    }
    // A path typed into a dialog with nothing picked in its lists, as a
    // person types one.
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->clearSelection();
    field->setFocus();
    field->selectAll();
    // Removes the selected text, so the path replaces a prefilled name instead of joining it.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, path);
    if (field->text() != path) {
        *error = QStringLiteral("the name field reads %1").arg(field->text());
        return false;
    }
    if (!press(buttonOf(dialog, QDialogButtonBox::AcceptRole))) {
        *error = QStringLiteral("the accept button cannot be pressed");
        return false;
    }
    // Accepting can leave the dialog open, for instance when a folder's path makes it enter that
    // folder, so a sent click is not yet success.
    if (dialog->isVisible()) {
        *error = QStringLiteral("the dialog stayed open (at %1)").arg(dialog->directory().path());
        return false;
    }
    return true;
}

QJsonObject TestHookFileDialog::run(const QJsonObject& command)
{
    QFileDialog* dialog = shownDialog();
    // Presence alone decides, so choose wins over cancel.
    if (command.contains(QStringLiteral("choose"))) {
        QString error;
        if (!choose(command.value(QStringLiteral("choose")).toString(), &error))
            return failure(error);
        return {{"ok", true}, {"closed", true}};
    }
    if (command.value(QStringLiteral("cancel")).toBool()) {
        if (!dialog)
            return failure(QStringLiteral("no file dialog is shown"));
        if (!press(buttonOf(dialog, QDialogButtonBox::RejectRole)))
            return failure(QStringLiteral("the cancel button cannot be pressed"));
        return {{"ok", true}, {"closed", !dialog->isVisible()}};
    }
    // Not an error here, so a caller can poll until a dialog appears.
    if (!dialog)
        return {{"ok", true}, {"open", false}};
    return {{"ok", true},
            {"open", true},
            {"title", dialog->windowTitle()},
            {"directory", dialog->directory().absolutePath()},
            {"save", dialog->acceptMode() == QFileDialog::AcceptSave},
            {"folders", dialog->fileMode() == QFileDialog::Directory || dialog->fileMode() == QFileDialog::DirectoryOnly},
            {"nameFilters", QJsonArray::fromStringList(dialog->nameFilters())}};
}

} // namespace Corvane::TestHook
