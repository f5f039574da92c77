#pragma once

// The rights of the logged-in user's role, in the role's order. Copied into
// every place that must refuse an operation the user may not do.
struct UserPermission
{
    bool playback = false;
    bool exportVideo = false;
    bool ptzControl = false;
    bool deviceControl = false;
    bool captureLocalRecording = false;
    bool audio = false;
    bool mic = false;
};
