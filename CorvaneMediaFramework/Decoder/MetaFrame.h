#pragma once

#include "Decoder/MediaOutputFrameBase.h"

#include <QMetaType>

#include <memory>
#include <string>

namespace Corvane::Media {

// Metadata text (POS XML ...) handed to the metadata consumers.
class MetaFrame : public MediaOutputFrameBase
{
public:
    MetaFrame(std::string text, int64_t size);
    ~MetaFrame() override;
    MetaFrame(const MetaFrame&) = delete;
    MetaFrame& operator=(const MetaFrame&) = delete;

    uint8_t* data(int) const override { return buffer; }
    int64_t dataSize() const override { return size; }

    std::string text;
    int64_t size = 0;
    uint8_t* buffer = nullptr;
};

using MetaFrameSharedPtr = std::shared_ptr<MetaFrame>;

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::MetaFrameSharedPtr)
