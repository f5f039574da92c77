#pragma once

// Camera models with a fisheye lens, recognised by their model name so that
// dewarping can be offered for them.

#include <QString>

#include <string>
#include <vector>

namespace Corvane {

// The known fisheye model names, in ascending text order.
const std::vector<std::string>& FisheyeModelNames();

// True when model contains one of the known names; the first one contained,
// in ascending text order, is written to lensType. lensType is untouched
// when false.
bool IsFisheyeModel(const std::string& model, std::string& lensType);
bool IsFisheyeModel(const QString& model, QString& lensType);

} // namespace Corvane
