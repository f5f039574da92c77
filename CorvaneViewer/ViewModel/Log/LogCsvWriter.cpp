#include "LogCsvWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Corvane::Viewer {

QString CsvField(const QString& text)
{
    QString field = text;
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!field.isEmpty() && kFormulaStarts.contains(field.at(0)))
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

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool WriteCsvFile(const QString& path, const QString& fileName, const QStringList& header,
                  const QList<QStringList>& rows, QString* error)
{
    const QString target = QDir(path).filePath(fileName);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return fail(QStringLiteral("no file name"));
    if (!QFileInfo(path).isDir())
        return fail(QStringLiteral("the folder does not exist"));
    if (QFileInfo(target).isDir())
        return fail(QStringLiteral("a folder has that name"));

    // A new file of its own beside the target (created exclusively, owner
    // only), so nothing already there is opened or followed.
    QTemporaryFile file(QDir(path).filePath(QStringLiteral(".%1.XXXXXX").arg(fileName)));
    file.setAutoRemove(true);
    if (!file.open())
        return fail(file.errorString());
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << CsvLine(header);
    for (const QStringList& row : rows)
        stream << CsvLine(row);
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.flush())
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        return fail(SystemError(errno));
    const QString written = file.fileName();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    // rename() replaces the name itself: a link there is replaced, not
    // followed.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(SystemError(errno));
    file.setAutoRemove(false);
    return true;
}

} // namespace Corvane::Viewer
