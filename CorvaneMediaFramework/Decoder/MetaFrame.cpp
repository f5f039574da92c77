#include "Decoder/MetaFrame.h"

#include <utility>

namespace Corvane::Media {

MetaFrame::MetaFrame(std::string metaText, int64_t bytes)
    : text(std::move(metaText))
    , size(bytes > 0 ? bytes : 0)
    , buffer(size > 0 ? new uint8_t[size] : nullptr)
{
}

MetaFrame::~MetaFrame()
{
    delete[] buffer;
}

} // namespace Corvane::Media
