#include "LogCsvWriter.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace Corvane::Viewer {

QString CsvField(const QString& text)
{
    QString field = text;
    if (!field.isEmpty() && (field.at(0) == QLatin1Char('=') || field.at(0) == QLatin1Char('+') ||
                             field.at(0) == QLatin1Char('@')))
        field.prepend(QLatin1Char('\''));
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote)
        return field;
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

bool WriteCsvFile(const QString& path, const QString& fileName, const QStringList& header, int rowCount,
                  const std::function<QStringList(int row)>& fields)
{
    QFile file(path + QDir::separator() + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << CsvLine(header);
    for (int row = 0; row < rowCount; ++row)
        stream << CsvLine(fields(row));
    stream.flush();
    file.close();
    return true;
}

} // namespace Corvane::Viewer
