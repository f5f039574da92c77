// Pictures from devices (snapshots, thumbnails, best shots) are decoded
// only within a bound: any bytes, under any bound and with or without a
// named format, must give a null picture or one no larger than the bound,
// without the decoder taking memory in proportion to a header's claims.
#include "BoundedImageDecode.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_bounded_image";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv); // the image plugins are found through it
    if (size < 3)
        return 0;
    // Two bytes of bound (1..4096 a side, in steps of 16), one of format.
    const int maxWidth = 1 + data[0] * 16;
    const int maxHeight = 1 + data[1] * 16;
    static const char* const kFormats[] = {nullptr, "JPEG", "PNG", "BMP", "GIF"};
    const char* format = kFormats[data[2] % 5];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 3, static_cast<int>(size - 3));

    const QImage picture = Corvane::DecodeBoundedImage(bytes, maxWidth, maxHeight, format);
    if (!picture.isNull() && (picture.width() > maxWidth || picture.height() > maxHeight))
        std::abort();
    const std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    const QImage again = Corvane::DecodeBoundedImage(copy, maxWidth, maxHeight, format);
    if (again.isNull() != picture.isNull() || again.size() != picture.size())
        std::abort();
    return 0;
}
