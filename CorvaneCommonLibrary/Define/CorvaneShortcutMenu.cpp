#include "CorvaneShortcutMenu.h"

namespace CorvaneViewerDefine {

CorvaneShortcutMenu::CorvaneShortcutMenu(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
