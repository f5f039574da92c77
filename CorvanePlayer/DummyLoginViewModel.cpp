#include "DummyLoginViewModel.h"

namespace Corvane::Player {

DummyLoginViewModel::DummyLoginViewModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace Corvane::Player
