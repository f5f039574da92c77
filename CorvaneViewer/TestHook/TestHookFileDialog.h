#pragma once

#include <QJsonObject>
#include <QString>

namespace Corvane::TestHook {

// The file and folder dialogs the programs open where the desktop has none
// of its own (Qt's widget dialog), driven as a person does: the path typed
// into the dialog's name field and its accept button pressed.
//
//   {"cmd":"fileDialog"}                      {"open": bool, "title", "directory", "save", "folders", "nameFilters"}
//   {"cmd":"fileDialog", "choose":"/abs/path"}  types the path, presses accept: {"closed": bool}
//   {"cmd":"fileDialog", "cancel":true}       presses cancel
class TestHookFileDialog
{
public:
    static QJsonObject run(const QJsonObject& command);
    // The same for a test that runs the screens in its own process: types
    // `path` into the shown dialog and accepts it. False with the reason in
    // `error` when no dialog shows or it stays open.
    static bool choose(const QString& path, QString* error);
    static bool isOpen();
};

} // namespace Corvane::TestHook
