/*
 * Turns a header and rows into CSV text and hands it to the replacing writer in one call.
 * WriteCsvFile builds the whole file in memory, line by line through CsvLine, which passes each
 * cell through CsvField.
 */
#include "LogCsvWriter.h"

#include <Utility/ReplacingFileWriter.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <string>

namespace Corvane::Viewer {

QString CsvField(const QString& text)
{
    QString field = text;
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =a,b
    // becomes "'=a,b". Plain negative numbers get it too: -5 becomes '-5.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!field.isEmpty() && kFormulaStarts.contains(field.at(0)))
        field.prepend(QLatin1Char('\''));
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote)
        return field;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled as
    // well: a"b becomes "a""b".
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

namespace {

QString CsvLine(const QStringList& fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += CsvField(fields.at(i));
    }
    line += QLatin1Char('\n');
    return line;
}

} // namespace

bool WriteCsvFile(const QString& path, const QString& fileName, const QStringList& header,
                  const QList<QStringList>& rows, QString* error)
{
    // A slash would let the name point into another folder than `path`.
    if (path.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/'))) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    // The byte-order mark lets spreadsheet programs recognise the text as UTF-8.
    QByteArray text("\xEF\xBB\xBF");
    text += CsvLine(header).toUtf8();
    for (const QStringList& row : rows)
        text += CsvLine(row).toUtf8();
    std::string reason;
    const QString target = QDir(path).filePath(fileName);
    if (ReplacingFileWriter::Write(QFile::encodeName(target).toStdString(), text.constData(),
                                   static_cast<std::size_t>(text.size()), &reason))
        return true;
    if (error)
        *error = QString::fromStdString(reason);
    return false;
}

} // namespace Corvane::Viewer
