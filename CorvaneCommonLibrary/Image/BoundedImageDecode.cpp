/*
 * Reads the size from a picture's header first and decodes the pixels only when it fits the
 * limits. The vector overload forwards its bytes to the QByteArray one.
 */
#include "BoundedImageDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>

#include <cstddef>
#include <limits>

namespace Corvane {

QImage DecodeBoundedImage(const QByteArray& bytes, int maxWidth, int maxHeight, const char* format)
{
    if (bytes.isEmpty() || maxWidth < 1 || maxHeight < 1)
        return {};
    QByteArray data(bytes);
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    if (format) {
        reader.setFormat(format);
        // With detection left on, a named format is only tried first and others could still
        // decode.
        reader.setAutoDetectImageFormat(false);
    }
    const QSize size = reader.size();
    // A format that cannot tell its size before decoding gives an invalid one and is refused too.
    if (!size.isValid() || size.width() > maxWidth || size.height() > maxHeight)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    // The header and the decoded picture must agree.
    if (image.width() > maxWidth || image.height() > maxHeight)
        return {};
    return image;
}

QImage DecodeBoundedImage(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, const char* format)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    // fromRawData copies nothing, so the vector must outlive the call, which it does here.
    return DecodeBoundedImage(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
        maxWidth, maxHeight, format);
}

} // namespace Corvane
