/*
 * Converts between file URLs and local paths with the FilePathConveter singleton, and picks the
 * file name and extension out of a URL.
 */
#include "Utility/FilePathConveter.h"

#include <gtest/gtest.h>

using Corvane::FilePathConveter;

namespace {

TEST(FilePathConveter, UrlsAndLocalPaths)
{
    struct Case
    {
        const char* url;
        const char* path;
        const char* extension;
        const char* fileName;
    };
    // The extension is what follows the last dot, so "export.2024.kvx" gives "kvx" and ".hidden"
    // gives "hidden". "%20" becomes a space in the path.
    const Case cases[] = {
        {"file:///home/op/Videos/clip.mkv", "/home/op/Videos/clip.mkv", "mkv", "clip.mkv"},
        {"file:///home/op/My%20Videos/export.2024.kvx", "/home/op/My Videos/export.2024.kvx", "kvx",
         "export.2024.kvx"},
        {"file:///home/op/noext", "/home/op/noext", "", "noext"},
        {"file:///home/op/.hidden", "/home/op/.hidden", "hidden", ".hidden"},
    };
    const FilePathConveter& converter = *FilePathConveter::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(converter.getPathByUrl(url).toStdString(), c.path);
        EXPECT_EQ(converter.getExtensionByUrl(url).toStdString(), c.extension);
        EXPECT_EQ(converter.getFileNameByUrl(url).toStdString(), c.fileName);
        // The way back must encode the space again to equal the original URL.
        EXPECT_EQ(converter.getUrlNameByFileName(QString::fromLatin1(c.path)), url);
    }
}

} // namespace
