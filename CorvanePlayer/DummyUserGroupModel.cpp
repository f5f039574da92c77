#include "DummyUserGroupModel.h"

namespace Corvane::Player {

DummyUserGroupModel::DummyUserGroupModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace Corvane::Player
