#include "LayoutMenuModel.h"

#include "MediaLayoutItemViewModel.h"
#include "QmlCall.h"

#include <QVariant>
#include <QtGlobal>

namespace Corvane::Media {

namespace {

using Context = LayoutMenuContext;
using Entry = LayoutMenuModel::Entry;

void onGrid(const Context& c, const char* function, const QVariantList& args = {})
{
    CallQmlFunction(c.grid, function, args);
}
bool editable(const Context& c)
{
    return c.editable;
}
// Media-file-only and masking grids keep no layouts.
bool keepsLayouts(const Context& c)
{
    return !c.mediaFileOnly && !c.masking;
}
Entry call(const char* name, const char* text, const char* function, const QVariantList& args)
{
    return Entry(name, text).does([function, args](const Context& c) { onGrid(c, function, args); });
}

} // namespace

LayoutMenuModel::LayoutMenuModel(QObject* parent)
    : MenuModel(parent)
{
}

const std::vector<LayoutMenuModel::Entry>& LayoutMenuModel::entries()
{
    using Item = MediaLayoutItemViewModel;
    static const std::vector<Entry> table = {
        Entry("menuAutoFit", QT_TRANSLATE_NOOP("CorvaneLinguist", "Auto Fit"))
            .shownWhen([](const Context& c) { return !c.masking; })
            .does([](const Context& c) { onGrid(c, "setAutoFit"); }),
        Entry("menuFullScreen", QT_TRANSLATE_NOOP("CorvaneLinguist", "Full Screen"))
            .shownWhen([](const Context& c) { return !c.standalone; })
            .checkedWhen([](const Context& c) { return c.fullScreen; })
            .does([](const Context& c) { onGrid(c, "requestFullScreen", {!c.fullScreen}); }),
        Entry("menuSaveLayout", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout"))
            .shownWhen(keepsLayouts)
            .enabledWhen([](const Context& c) { return !c.saveStatus && c.editable; })
            .does([](const Context& c) { onGrid(c, "saveLayout"); }),
        Entry("menuSaveLayoutAs", QT_TRANSLATE_NOOP("CorvaneLinguist", "Save Layout As.."))
            .shownWhen(keepsLayouts)
            .does([](const Context& c) { onGrid(c, "saveAsDialog"); }),
        Entry("menuOpenMediaFiles", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open Media Files"))
            .enabledWhen(editable)
            .does([](const Context& c) { onGrid(c, "openMediaFileDialog"); }),
        Entry("menuLock", QT_TRANSLATE_NOOP("CorvaneLinguist", "Lock"))
            .enabledWhen([](const Context& c) { return !c.shared; })
            .checkedWhen([](const Context& c) { return c.locked; })
            .does([](const Context& c) { onGrid(c, "setLock", {!c.locked}); }),
        Entry("menuFillMode", QT_TRANSLATE_NOOP("CorvaneLinguist", "Video Fill Mode"))
            .shownWhen([](const Context& c) { return !c.masking; })
            .enabledWhen(editable)
            .withEntries({call("menuFillStretch", QT_TRANSLATE_NOOP("CorvaneLinguist", "Stretch"), "setLayoutFillMode",
                               {int(Item::Stretch)}),
                          call("menuFillPreserve", QT_TRANSLATE_NOOP("CorvaneLinguist", "Preserve Aspect Ratio"),
                               "setLayoutFillMode", {int(Item::PreserveAspectRatio)})}),
        Entry("menuProfile", QT_TRANSLATE_NOOP("CorvaneLinguist", "Video Profile"))
            .shownWhen(keepsLayouts)
            .enabledWhen(editable)
            .withEntries({call("menuProfileAuto", QT_TRANSLATE_NOOP("CorvaneLinguist", "Auto"), "setLayoutProfile",
                               {int(Item::Auto)}),
                          call("menuProfileHigh", QT_TRANSLATE_NOOP("CorvaneLinguist", "Primary profile"),
                               "setLayoutProfile", {int(Item::High)}),
                          call("menuProfileLow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Secondary profile"),
                               "setLayoutProfile", {int(Item::Low)})}),
        Entry("menuCellRatio", QT_TRANSLATE_NOOP("CorvaneLinguist", "Cell Aspect Ratio"))
            .enabledWhen(editable)
            .withEntries({call("menuRatio169", "16:9", "setCellRatio", {160, 90}),
                          call("menuRatio43", "4:3", "setCellRatio", {160, 120})}),
        Entry("menuVideoStatus", QT_TRANSLATE_NOOP("CorvaneLinguist", "Video Status"))
            .checkedWhen([](const Context& c) { return c.videoStatus; })
            .does([](const Context& c) { onGrid(c, "setVideoStatus", {!c.videoStatus}); }),
    };
    return table;
}

std::vector<std::pair<const char*, int>> LayoutMenuModel::gridFunctions()
{
    return {{"setAutoFit", 0},         {"requestFullScreen", 1}, {"saveLayout", 0},       {"saveAsDialog", 0},
            {"openMediaFileDialog", 0}, {"setLock", 1},          {"setLayoutFillMode", 1}, {"setLayoutProfile", 1},
            {"setCellRatio", 2},        {"setVideoStatus", 1}};
}

LayoutMenuContext LayoutMenuModel::context() const
{
    Context c;
    c.grid = m_grid;
    if (!m_grid)
        return c;
    c.editable = m_grid->property("isEditable").toBool();
    c.shared = m_grid->property("isShared").toBool();
    c.standalone = m_grid->property("standalone").toBool();
    c.masking = m_grid->property("isMaskingMode").toBool();
    c.mediaFileOnly = m_grid->property("isMediaFileOnly").toBool();
    c.fullScreen = m_grid->property("fullScreen").toBool();
    if (QObject* layout = m_grid->property("layout").value<QObject*>()) {
        c.saveStatus = layout->property("saveStatus").toBool();
        c.locked = layout->property("locked").toBool();
        c.videoStatus = layout->property("videoStatus").toBool();
    }
    return c;
}

void LayoutMenuModel::prepare()
{
    setRows(MenuRows(entries(), context()));
}

} // namespace Corvane::Media
