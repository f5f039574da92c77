#include "CorvaneLanguage.h"

namespace CorvaneViewerDefine {

CorvaneLanguage::CorvaneLanguage(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
