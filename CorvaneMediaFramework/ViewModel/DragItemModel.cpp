#include "DragItemModel.h"

namespace Corvane::Media {

DragItemModel::DragItemModel(QObject* parent)
    : QObject(parent)
{
}

DragItemModel::~DragItemModel() = default;

} // namespace Corvane::Media
