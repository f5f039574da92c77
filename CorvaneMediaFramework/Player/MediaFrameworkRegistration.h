#pragma once

namespace Corvane::Media {

// Makes the media framework usable from QML (module "CorvaneMediaFramework"
// 1.0) and from queued signals, sizes the media pool and creates the
// framework's singletons. Called once at start-up before the first QML
// engine exists; a second call changes nothing.
void registerMediaFrameworkTypes();

} // namespace Corvane::Media
