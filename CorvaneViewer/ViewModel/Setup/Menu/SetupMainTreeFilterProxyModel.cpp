/*
 * Narrows the setup menu tree to the entries matching a search pattern. setFilterText() stores the
 * pattern, which makes Qt ask filterAcceptsRow() about the rows again.
 */
#include "SetupMainTreeFilterProxyModel.h"

#include "SetupTreeNode.h"

#include <QRegularExpression>
#include <QVariant>

SetupMainTreeFilterProxyModel::SetupMainTreeFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Keeps a refused parent visible while an entry below it is accepted; without this, refusing
    // the main entries would hide their pages too.
    setRecursiveFilteringEnabled(true);
}

void SetupMainTreeFilterProxyModel::setFilterText(const QString& value)
{
    setFilterRegularExpression(QRegularExpression(value, QRegularExpression::CaseInsensitiveOption));
}

bool SetupMainTreeFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QRegularExpression pattern = filterRegularExpression();
    if (pattern.pattern().isEmpty())
        return true;
    // An invalid pattern matches nothing: the tree empties, nothing fails.
    if (!sourceModel() || !pattern.isValid())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    // Role 0 of the source model yields the node object, so the text is read from its properties.
    const QObject* node = sourceModel()->data(index, 0).value<SetupTreeNode*>();
    if (!node)
        return false;
    // A main entry is shown only for its matching pages (recursive filter).
    if (node->property("status").toInt() == 0)
        return false;
    return pattern.match(node->property("display").toString()).hasMatch();
}
