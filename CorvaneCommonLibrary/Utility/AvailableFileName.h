#pragma once

// File names made from texts that a device or a user wrote (camera names,
// export names): the one cleaning every export uses, and the check that a
// path made from such a name stays in the folder the operator chose.

#include <QString>

namespace Corvane {

// `fileName` without its leading dots and without the characters that name
// folders or that file systems reserve ("\", "/", ":", "*", "?", "<", ">",
// "|", '"'). The result may be empty.
QString AvailableFileName(const QString& fileName);

// True when `filePath` names a file directly inside `folder`, however
// either is spelled ("..", ".", repeated separators), and not the folder
// itself. A relative `filePath` is taken from `folder`.
bool PathStaysInFolder(const QString& folder, const QString& filePath);

} // namespace Corvane
