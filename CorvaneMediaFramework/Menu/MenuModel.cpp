/*
 * Holds the rows of one menu level and a child model for each row that opens a sub-menu, and finds
 * them by row, role or path. m_rows and m_submenus run in parallel, one item per row, and the
 * lookups index both with the same number. A sub-menu's rows live only in its child model; the
 * children lists in m_rows are kept empty. setRows() either updates the rows in place or rebuilds
 * both lists in a reset. Actions run through trigger(), and a child's triggered signal is passed
 * up to its parent.
 */
#include "MenuModel.h"

#include <utility>

namespace Corvane::Media {

MenuModel::MenuModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

MenuModel::~MenuModel() = default;

int MenuModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: sub-menus are models of their own, not child indexes.
    return parent.isValid() ? 0 : count();
}

QVariant MenuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const MenuRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NameRole:
        return row.name;
    case Qt::DisplayRole:
    case TextRole:
        return row.text;
    case GlyphRole:
        return row.glyph;
    case EnabledRole:
        return row.enabled;
    case CheckableRole:
        return row.checkable;
    case CheckedRole:
        return row.checked;
    case SubmenuRole:
        // Passed as QObject*, null where the row has no sub-menu.
        return QVariant::fromValue<QObject*>(m_submenus[static_cast<std::size_t>(index.row())]);
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuModel::roleNames() const
{
    return {{NameRole, "name"},           {TextRole, "text"},       {GlyphRole, "glyph"},
            {EnabledRole, "enabled"},     {CheckableRole, "checkable"}, {CheckedRole, "checked"},
            {SubmenuRole, "submenu"}};
}

// Leaves m_submenus shorter than m_rows, so it may only run inside a reset that fills both again.
void MenuModel::clearSubmenus()
{
    for (MenuModel* submenu : m_submenus)
        if (submenu)
            submenu->deleteLater();
    m_submenus.clear();
}

namespace {

// Whether two row lists have the same entries in the same order, sub-menus
// included (only their state may differ).
bool sameShape(const std::vector<MenuRow>& a, const std::vector<MenuRow>& b)
{
    if (a.size() != b.size())
        return false;
    // Text is not compared: "Lock" turning into "Unlock" under the same name is still the same
    // entry. Gaining or losing children is a change, because a child model would have to be made
    // or dropped.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].glyph != b[i].glyph || a[i].children.empty() != b[i].children.empty())
            return false;
    return true;
}

} // namespace

void MenuModel::setRows(std::vector<MenuRow> rows)
{
    // The same entries again (a menu prepared again for a changed state):
    // updated in place, so that the items drawn for them stay.
    std::vector<MenuRow> shape;
    // The children of m_rows are empty, so they are put back from the child models for the
    // comparison.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        MenuRow row = m_rows[i];
        row.children.clear();
        if (m_submenus[i])
            row.children = m_submenus[i]->rows();
        shape.push_back(std::move(row));
    }
    // An empty model takes the reset path, as dataChanged needs a first and a last row.
    if (!m_rows.empty() && sameShape(shape, rows)) {
        // All comparing is done before a row is moved from, so a mismatch leaves the new rows
        // whole for the rebuild.
        bool nested = true;
        for (std::size_t i = 0; i < rows.size() && nested; ++i)
            nested = !m_submenus[i] || sameShape(m_submenus[i]->rows(), rows[i].children);
        if (nested) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (m_submenus[i])
                    m_submenus[i]->setRows(std::move(rows[i].children));
                rows[i].children.clear();
                m_rows[i] = std::move(rows[i]);
            }
            // Without a role list this stands for all roles. The count is the same, so
            // countChanged is not due.
            emit dataChanged(index(0), index(count() - 1));
            return;
        }
    }
    const int before = count();
    beginResetModel();
    // A sub-menu's drawer may still hold its old model while this reset is
    // announced: the old models go once the event loop runs again.
    clearSubmenus();
    m_rows = std::move(rows);
    for (MenuRow& row : m_rows) {
        MenuModel* submenu = nullptr;
        if (!row.children.empty()) {
            submenu = new MenuModel(this);
            submenu->setRows(std::move(row.children));
            row.children.clear();
            // Signal to signal: the top model also announces entries chosen in sub-menus, by their
            // bare name without the parent's.
            connect(submenu, &MenuModel::triggered, this, &MenuModel::triggered);
        }
        // Null is stored too, to keep the two lists in step.
        m_submenus.push_back(submenu);
    }
    endResetModel();
    // Sent after the reset, when listeners can already read the new rows.
    if (before != count())
        emit countChanged();
}

bool MenuModel::trigger(int row)
{
    if (row < 0 || row >= count())
        return false;
    const MenuRow& entry = m_rows[static_cast<std::size_t>(row)];
    if (!entry.act || !entry.enabled)
        return false;
    // The action may open a window that rebuilds this menu: it runs from a
    // copy, and the name is kept before.
    const std::function<void()> act = entry.act;
    const QString name = entry.name;
    act();
    emit triggered(name);
    return true;
}

// Takes one step of the path per model. For "move/left" the slash is at 4: this model looks for
// "move" and hands "left" to its child model. The first row with the name decides; later rows of
// the same name are not tried.
bool MenuModel::triggerNamed(const QString& path)
{
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString first = slash < 0 ? path : path.left(slash);
    for (int i = 0; i < count(); ++i) {
        if (m_rows[static_cast<std::size_t>(i)].name != first)
            continue;
        if (slash < 0)
            return trigger(i);
        MenuModel* submenu = m_submenus[static_cast<std::size_t>(i)];
        return submenu && submenu->triggerNamed(path.mid(slash + 1));
    }
    return false;
}

QObject* MenuModel::submenu(int row) const
{
    return row >= 0 && row < count() ? m_submenus[static_cast<std::size_t>(row)] : nullptr;
}

// The keys come from roleNames(), so a role added there and in data() appears here too. A row that
// is not there gives an empty map.
QVariantMap MenuModel::entry(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= count())
        return out;
    const QModelIndex at = index(row);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return out;
}

// Rows "lock" and "move", the latter with "left", give "lock", "move", "move/left". These are the
// paths triggerNamed() takes.
QStringList MenuModel::names() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i) {
        const QString& name = m_rows[static_cast<std::size_t>(i)].name;
        out.append(name);
        if (MenuModel* submenu = m_submenus[static_cast<std::size_t>(i)])
            for (const QString& child : submenu->names())
                out.append(name + QLatin1Char('/') + child);
    }
    return out;
}

} // namespace Corvane::Media
