#pragma once

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace Corvane::Media {

// What the menu of a grid's empty space is opened on: the grid's kind and
// its layout's state.
struct LayoutMenuContext
{
    QObject* grid = nullptr; // the viewing grid: its functions act on the layout
    bool editable = false;   // neither locked nor shared
    bool shared = false;
    bool standalone = false;
    bool masking = false;
    bool mediaFileOnly = false;
    bool fullScreen = false;
    bool saveStatus = true;
    bool locked = false;
    bool videoStatus = false;
};

// The menu of a grid's empty space (ContextMenu_Layout.qml draws it): fit,
// full screen, save, save as, media files, lock, fill mode, profile, cell
// ratio and video status, each shown where the grid's kind allows it.
class LayoutMenuModel : public MenuModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* grid MEMBER m_grid NOTIFY changed)

public:
    using Entry = MenuEntry<LayoutMenuContext>;
    explicit LayoutMenuModel(QObject* parent = nullptr);

    static const std::vector<Entry>& entries();
    static std::vector<std::pair<const char*, int>> gridFunctions();
    LayoutMenuContext context() const;
    Q_INVOKABLE void prepare();

signals:
    void changed();

private:
    QObject* m_grid = nullptr;
};

} // namespace Corvane::Media
