#pragma once

namespace Corvane::Media {

// Registers the layout models with QML under "CorvaneMediaFramework" 1.0
// (MediaLayoutViewModel, MediaLayoutItemViewModel, DragItemListModel, and
// DragItemModel and OpenLayoutItem for their values and enumerations) and
// their enumerations and value types with the meta-type system. Called once
// at start-up, before the first QML engine; a second call does nothing.
void RegisterMediaLayoutTypes();

} // namespace Corvane::Media
