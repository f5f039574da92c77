/*
 * Each conversion goes through Qt's local-file form of the URL, with QFileInfo taking names and
 * suffixes from it. A URL that is not a local file has no such form, so the three getters that
 * take a URL return an empty text for it.
 */
#include "FilePathConveter.h"

#include <QDir>
#include <QFileInfo>

namespace Corvane {

FilePathConveter* FilePathConveter::instance()
{
    static FilePathConveter* converter = new FilePathConveter;
    return converter;
}

FilePathConveter::FilePathConveter(QObject* parent)
    : QObject(parent)
{
}

QString FilePathConveter::getPathByUrl(const QUrl& qUrlPath) const
{
    return QDir::toNativeSeparators(qUrlPath.toLocalFile());
}

QString FilePathConveter::getExtensionByUrl(const QUrl& url) const
{
    return QFileInfo(url.toLocalFile()).suffix();
}

QString FilePathConveter::getFileNameByUrl(const QUrl& url) const
{
    return QFileInfo(url.toLocalFile()).fileName();
}

QUrl FilePathConveter::getUrlNameByFileName(const QString& name) const
{
    return QUrl::fromLocalFile(name);
}

} // namespace Corvane
