#pragma once

namespace Corvane::Viewer {

// The text search's QML types, each in a module of its own
// ("Corvane.TextSearchViewModel", "Corvane.TextItemViewModel"), and the
// documents of the smart and text search pages.
void RegisterSearchTypes();
// Only the documents (qrc:/Qml/View/Popup/EventSearch/, beside the event
// search page's).
void RegisterSearchViews();

} // namespace Corvane::Viewer
