#include "CorvanePasswordStrength.h"

namespace CorvaneViewerDefine {

CorvanePasswordStrength::CorvanePasswordStrength(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
