#pragma once

#include "Sdp/SdpMedia.h"

#include <string>
#include <vector>

namespace Corvane::Rtsp {

// Reads the SDP of a DESCRIBE or QUICKPLAY reply into one SdpMedia per media
// section. Numbers that do not convert are not reported; they leave the
// field at its default (0), so nothing downstream divides by a bad value.
class SdpParser
{
public:
    // Replaces the media list with the sections of the text. False only when
    // an "m=" line does not have exactly four words; the media read before it
    // stay in the list.
    bool Parse(const std::string& text);

    const std::vector<SdpMedia>& MediaList() const { return m_mediaList; }

private:
    std::vector<SdpMedia> m_mediaList;
};

} // namespace Corvane::Rtsp
