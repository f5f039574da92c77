#include "ShortcutBoxModel.h"

#include "IViewerActions.h"
#include "QmlCall.h"
#include "ShortcutBoxListModel.h"

#include <Define/CorvaneShortcutMenu.h>
#include <Utility/VersionManager.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QModelIndex>
#include <QtGlobal>

namespace Corvane::Viewer {

namespace {

using Context = ShortcutBoxContext;
using Entry = ShortcutBoxModel::Entry;
using Menu = CorvaneViewerDefine::CorvaneShortcutMenu::ShortcutMenu;

// The search window's pages (WindowActions::SearchPage).
constexpr int kEventSearchPage = 0;
constexpr int kAiSearchPage = 1;
constexpr int kSmartSearchPage = 2;
constexpr int kTextSearchPage = 3;

void onView(const Context& c, const char* function)
{
    Media::CallQmlFunction(c.view, function);
}

Entry search(const char* name, const char* text, int page, const char* glyph = "")
{
    Entry entry = Entry(name, text).does([page](const Context& c) { c.window->openSearch(page); });
    return *glyph ? entry.asButton(glyph) : entry;
}

bool searches(const Context& c)
{
    return c.window && c.searchEnabled;
}

} // namespace

ShortcutBoxModel::ShortcutBoxModel(QObject* parent)
    : MenuModel(parent)
    , m_defaults(new ShortcutBoxListModel(static_cast<Corvane::QLocalSettings*>(nullptr), this))
{
    // At once, so that the box shows its buttons as soon as it is made; the
    // buttons run their actions after their own click has ended
    // (ModelButtonRow), so a rebuild never happens under a button's handler.
    connect(this, &ShortcutBoxModel::inputChanged, this, &ShortcutBoxModel::rebuild);
    rebuild();
}

const std::map<int, ShortcutBoxModel::Entry>& ShortcutBoxModel::entries()
{
    static const std::map<int, Entry> table = {
        // The searches' menu also leads to the text (POS) search, which has
        // no button of its own.
        {int(Menu::Search),
         Entry("shortcutSearchButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Search"))
             .asButton("\u2315")
             .shownWhen(searches)
             .withEntries({search("shortcutSearchEventItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "Event Search"),
                                  kEventSearchPage),
                           search("shortcutSearchAiItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "AI search"), kAiSearchPage),
                           search("shortcutSearchSmartItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "Smart search"),
                                  kSmartSearchPage),
                           search("shortcutSearchTextItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "Text search"),
                                  kTextSearchPage)})},
        {int(Menu::EventSearch),
         search("shortcutEventSearchButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Event Search"), kEventSearchPage,
                "\u2691")
             .shownWhen(searches)},
        {int(Menu::AISearch),
         search("shortcutAiSearchButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "AI search"), kAiSearchPage, "\u263A")
             .shownWhen(searches)},
        {int(Menu::SmartSearch),
         search("shortcutSmartSearchButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Smart search"), kSmartSearchPage,
                "\u25CE")
             .shownWhen(searches)},
        // The set-up and the device registration change how the
        // installation is set up: administrators only (the set-up window
        // opens for no one else either).
        {int(Menu::Setup),
         Entry("shortcutSetupButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Setup"))
             .asButton("\u2699")
             .shownWhen([](const Context& c) { return c.window != nullptr && c.isAdmin; })
             .does([](const Context& c) { c.window->openSetup(); })},
        {int(Menu::DeviceRegister),
         Entry("shortcutDeviceRegisterButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add Device"))
             .asButton("\u271A")
             .shownWhen([](const Context& c) { return c.window != nullptr && c.isAdmin; })
             .withEntries({Entry("shortcutAddDeviceItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "Add Device"))
                               .does([](const Context& c) { c.window->openAddDevice(); }),
                           Entry("shortcutAutoRegisterItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "Auto register"))
                               .enabledWhen([](const Context& c) { return c.canAutoRegister; })
                               .does([](const Context& c) { onView(c, "autoRegister"); }),
                           Entry("shortcutDdnsP2pItem", QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/P2P register"))
                               .labelled([](const Context& c) {
                                   return QString::fromUtf8(
                                       c.partnerEdition ? QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/SIP register")
                                                        : QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS/P2P register"));
                               })
                               .does([](const Context& c) { c.window->openDdnsP2pRegister(); })})},
        // Unplayed priority alarms while the alarm panel is folded: the
        // button brings the panel back.
        {int(Menu::PriorityAlarm),
         Entry("priorityAlarmButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Priority alarm"))
             .asButton("\u26A0")
             .enabledWhen([](const Context& c) { return c.alarmsWaiting; })
             .does([](const Context& c) { onView(c, "showAlarmPanel"); })},
        {int(Menu::Volume),
         Entry("shortcutVolumeButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Volume"))
             .asButton("\u266A")
             .checkedWhen([](const Context& c) { return c.volumeOpen; })
             .does([](const Context& c) { onView(c, "openVolume"); })},
        {int(Menu::FullScreen),
         Entry("shortcutFullScreenButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Full Screen"))
             .asButton("\u26F6")
             .checkedWhen([](const Context& c) { return c.fullScreen; })
             .does([](const Context& c) { onView(c, "toggleFullScreen"); })},
        {int(Menu::LayoutClear),
         Entry("shortcutLayoutClearButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Remove all video"))
             .asButton("\u2716")
             .enabledWhen([](const Context& c) { return c.canClearLayout; })
             .does([](const Context& c) { onView(c, "clearLayout"); })},
        {int(Menu::ChannelName),
         Entry("shortcutChannelNameButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Channel Name"))
             .asButton("T")
             .checkedWhen([](const Context& c) { return c.channelNames; })
             .does([](const Context& c) { onView(c, "toggleChannelNames"); })},
        {int(Menu::Status),
         Entry("shortcutDashboardButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Dashboard"))
             .asButton("\u2637")
             .shownWhen([](const Context& c) { return c.window != nullptr; })
             .does([](const Context& c) { c.window->openDashboard(); })},
        {int(Menu::Masking),
         Entry("shortcutMaskingButton", QT_TRANSLATE_NOOP("CorvaneLinguist", "Masking"))
             .asButton("\u25A6")
             .shownWhen([](const Context& c) { return c.window != nullptr; })
             .does([](const Context& c) { c.window->openMasking(); })},
    };
    return table;
}

std::vector<std::pair<const char*, int>> ShortcutBoxModel::viewFunctions()
{
    return {{"autoRegister", 0},     {"showAlarmPanel", 0}, {"openVolume", 0},
            {"toggleFullScreen", 0}, {"clearLayout", 0},    {"toggleChannelNames", 0}};
}

QString ShortcutBoxModel::textOf(int menu)
{
    const auto found = entries().find(menu);
    return found == entries().end() ? QString() : found->second.text();
}

std::vector<Media::MenuRow> ShortcutBoxModel::rowsFor(const ShortcutBoxContext& context)
{
    std::vector<Media::MenuRow> rows;
    for (int menu : context.order) {
        const auto found = entries().find(menu);
        if (found == entries().end() || !context.used(menu))
            continue;
        if (std::optional<Media::MenuRow> row = found->second.rowFor(context))
            rows.push_back(std::move(*row));
    }
    return rows;
}

QObject* ShortcutBoxModel::shortcuts() const
{
    return m_shortcuts;
}

void ShortcutBoxModel::setShortcuts(QObject* shortcuts)
{
    auto* list = qobject_cast<ShortcutBoxListModel*>(shortcuts);
    if (m_shortcuts == list)
        return;
    if (m_shortcuts)
        disconnect(m_shortcuts, nullptr, this, nullptr);
    m_shortcuts = list;
    if (m_shortcuts)
        connect(m_shortcuts, &ShortcutBoxListModel::settingChanged, this, &ShortcutBoxModel::inputChanged);
    emit inputChanged();
}

ShortcutBoxContext ShortcutBoxModel::context() const
{
    ShortcutBoxContext c;
    c.window = qobject_cast<IViewerActions*>(m_actions.data());
    c.view = m_view;
    // Without the window's list, the list's first-start choice.
    const ShortcutBoxListModel* list = m_shortcuts ? m_shortcuts.data() : m_defaults;
    c.inUse = list->getData();
    for (int row = 0; row < list->rowCount(); ++row)
        c.order.append(list->data(list->index(row), ShortcutBoxListModel::MenuEnumRole).toInt());
    c.searchEnabled = m_searchEnabled;
    c.fullScreen = m_fullScreen;
    c.channelNames = m_channelNames;
    c.volumeOpen = m_volumeOpen;
    c.alarmsWaiting = m_alarmsWaiting;
    c.canClearLayout = m_canClearLayout;
    c.canAutoRegister = m_canAutoRegister;
    c.isAdmin = m_isAdmin;
    c.partnerEdition = Corvane::VersionManager::Instance()->z4Support() != 0;
    return c;
}

void ShortcutBoxModel::rebuild()
{
    // The rights the box reads go with the application; a box still on a
    // screen then is not redrawn (its items are being torn down).
    if (!QCoreApplication::instance())
        return;
    setRows(rowsFor(context()));
}

} // namespace Corvane::Viewer
