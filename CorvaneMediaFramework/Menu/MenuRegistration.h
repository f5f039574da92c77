#pragma once

namespace Corvane::Media {

// Registers MenuModel and the QML types that draw it (ModelMenu,
// ModelButtonRow) in the QML module "CorvaneMediaFramework" 1.0. Safe to
// call more than once.
void RegisterMenuTypes();

} // namespace Corvane::Media
