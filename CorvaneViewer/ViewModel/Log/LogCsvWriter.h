#pragma once

// The CSV files of the log tables: UTF-8 with a byte-order mark, one header
// line, one line per shown row, every line ended by "\n".

#include <QString>
#include <QStringList>

#include <functional>

namespace Corvane::Viewer {

// One field as written. A field holding a comma, a double quote or a line
// break is quoted with its quotes doubled, so that it stays one field; a
// field starting with '=', '+' or '@' gets a leading apostrophe, so that a
// spreadsheet does not run a text a device or a user wrote as a formula.
QString CsvField(const QString& text);

// Writes path + the native separator + fileName. False only when the file
// cannot be opened.
bool WriteCsvFile(const QString& path, const QString& fileName, const QStringList& header, int rowCount,
                  const std::function<QStringList(int row)>& fields);

} // namespace Corvane::Viewer
