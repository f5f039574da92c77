#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvane {

// Conversions between QML's file URLs and local paths. Holds no state.
class FilePathConveter : public QObject
{
    Q_OBJECT

public:
    // The process-wide instance, created on first use.
    static FilePathConveter* instance();

    explicit FilePathConveter(QObject* parent = nullptr);

    // Local path of a file URL, with the platform's separators.
    Q_INVOKABLE QString getPathByUrl(const QUrl& qUrlPath) const;
    // Text after the last dot of the file name, without the dot.
    Q_INVOKABLE QString getExtensionByUrl(const QUrl& url) const;
    // File name without its folder.
    Q_INVOKABLE QString getFileNameByUrl(const QUrl& url) const;
    Q_INVOKABLE QUrl getUrlNameByFileName(const QString& name) const;
};

} // namespace Corvane
