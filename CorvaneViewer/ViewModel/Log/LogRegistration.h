#pragma once

namespace Corvane::Viewer {

// The log tables' QML types, each in a module of its own
// ("Corvane.EventLogViewModel" ...), and the types of their workers' queued
// signals.
void RegisterLogTypes();
// Only the documents of the log pages (qrc:/Setup/Log/) and of the search
// window (qrc:/Qml/View/Popup/EventSearch/).
void RegisterLogViews();

} // namespace Corvane::Viewer
