#include "Controller/ControllerModel.h"

namespace Corvane::Media {

ControllerModel::ControllerModel(QObject* parent)
    : QObject(parent)
{
}

ControllerModel::~ControllerModel() = default;

void ControllerModel::parseReport(const ControllerReport&) {}

void ControllerModel::parseAxes(const ControllerReport&) {}

void ControllerModel::parseButtons(const ControllerReport&) {}

} // namespace Corvane::Media
