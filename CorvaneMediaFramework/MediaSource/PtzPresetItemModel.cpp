#include "MediaSource/PtzPresetItemModel.h"

namespace Corvane::Media {

PtzPresetItemModel::PtzPresetItemModel(QObject* parent)
    : QObject(parent)
{
}

PtzPresetItemModel::~PtzPresetItemModel() = default;

void PtzPresetItemModel::setPresetName(const QString& name)
{
    if (m_presetName == name)
        return;
    m_presetName = name;
    emit presetNameChanged();
}

void PtzPresetItemModel::setPresetNo(int number)
{
    if (m_presetNo == number)
        return;
    m_presetNo = number;
    emit presetNoChanged();
}

} // namespace Corvane::Media
