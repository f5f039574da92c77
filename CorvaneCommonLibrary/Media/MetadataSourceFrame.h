#pragma once

#include "Media/MediaSourceFrameBase.h"

namespace Corvane::Media {

enum class MetadataType : int32_t { Unknown = 0, Xml = 1, Image = 2 };

struct MetadataSourceFrame : MediaSourceFrameBase
{
    MetadataSourceFrame(const uint8_t* payload, size_t length);
    ~MetadataSourceFrame() override;
    int32_t getMediaType() const override;

    int32_t metaDataType = 0; // MetadataType
    uint32_t imageId = 0;     // metadata images only; 0 when none came
};

} // namespace Corvane::Media
