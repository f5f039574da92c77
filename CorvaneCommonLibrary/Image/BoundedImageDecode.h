#pragma once

// A device's picture is decoded only after its header says how large it
// is: a picture far larger than asked for (a faulty or hostile device)
// would otherwise take memory in proportion to the numbers in its header.

#include <QByteArray>
#include <QImage>

#include <vector>

namespace Corvane {

// The largest side of a picture that names no size of its own (snapshots).
inline constexpr int kMaxPictureSide = 8192;

// Decodes `bytes` when the header gives a size of at most maxWidth x
// maxHeight; a null image otherwise, and when the data does not decode.
// The format is detected from the data unless one is named ("JPEG"): then
// data of any other format does not decode.
QImage DecodeBoundedImage(const QByteArray& bytes, int maxWidth, int maxHeight, const char* format = nullptr);
QImage DecodeBoundedImage(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight,
                          const char* format = nullptr);

} // namespace Corvane
