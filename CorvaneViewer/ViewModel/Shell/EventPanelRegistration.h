#pragma once

// The event and bookmark panels' QML: their views' resources and the types
// their view models hand to QML. Once, at start-up, before any window.
void RegisterEventPanelQmlTypes();
