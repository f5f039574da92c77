#include "CorvaneMaskType.h"

namespace CorvaneViewerDefine {

CorvaneMaskType::CorvaneMaskType(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
