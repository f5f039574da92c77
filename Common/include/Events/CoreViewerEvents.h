#pragma once

// Events the viewer makes for itself and feeds into its own event path; the
// core never sees them.

#include "Events/EventBase.h"

#include <cstdint>
#include <string>

namespace Corvane::Core {

struct LoadLatestSettingsEvent : EventBase {
    std::string EventTypeName() const override { return "LoadLatestSettingsEventType"; }
    int EventTypeId() const override { return 10040; }
};

// A newer viewer is published. Receivers look at the type id only.
struct ShowSystemUpdatePanelEvent : EventBase {
    std::string EventTypeName() const override { return "ShowSystemUpdatePanelEvent"; }
    int EventTypeId() const override { return 10041; }

    std::string version;
    std::string fileName;
};

// The signature verifier finished a file: `result` is an item status (4
// authenticated, 5 manipulated, 6 not signed, 7 verifying) or -1 when the
// file could not be read.
struct UpdateVerifyResultEvent : EventBase {
    std::string EventTypeName() const override { return "UpdateVerifyResultEvent"; }
    int EventTypeId() const override { return 10042; }

    std::string filePath;
    std::int32_t result = 0;
};

} // namespace Corvane::Core
