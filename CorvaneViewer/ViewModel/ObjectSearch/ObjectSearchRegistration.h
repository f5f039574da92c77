#pragma once

namespace Corvane::Viewer {

// Makes the AI search page's documents (qrc:/Qml/View/Popup/EventSearch/)
// available.
void RegisterObjectSearchViews();
// The documents and the pointer types its view models hand to QML; once is
// enough, later calls do nothing.
void RegisterObjectSearchTypes();

} // namespace Corvane::Viewer
