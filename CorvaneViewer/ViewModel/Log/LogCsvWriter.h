#pragma once

// The CSV files of the log tables: UTF-8 with a byte-order mark, one header
// line, one line per shown row, every line ended by "\n".

#include <QList>
#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

// One field as written. A field holding a comma, a double quote or a line
// break is quoted with its quotes doubled, so that it stays one field; a
// field starting with '=', '+', '-', '@', a tab or a carriage return gets a
// leading apostrophe, so that a spreadsheet does not run a text a device or
// a user wrote as a formula.
QString CsvField(const QString& text);

// Writes path + "/" + fileName as a new file: the lines go to a new
// owner-only file beside it, which then takes the name, so whatever held
// the name before (a file, a link, a pipe) is replaced and never written
// through. False with the reason in `error` when the folder is not there,
// or a write, flush, close or the rename fails; no partial file is left.
bool WriteCsvFile(const QString& path, const QString& fileName, const QStringList& header,
                  const QList<QStringList>& rows, QString* error);

} // namespace Corvane::Viewer
