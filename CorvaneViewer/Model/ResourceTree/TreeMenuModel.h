#pragma once

#include "MenuModel.h"
#include "TreeMenuContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace Corvane::Viewer {

// The menu of the resource tree or the layout tree (one ModelMenu in each
// panel draws it): prepare() reads the row, the selection, the user's
// rights and the trees' state, chooses the menu (TreeMenus::kindFor) and
// shows its entries.
class TreeMenuModel : public Media::MenuModel
{
    Q_OBJECT
    // Which tree: 0 the resource tree, 1 the layout tree.
    Q_PROPERTY(int tree READ tree WRITE setTree NOTIFY changed)
    // The panel whose QML functions the entries call.
    Q_PROPERTY(QObject* view MEMBER m_view NOTIFY changed)
    // The window's actions (IViewerActions), the user's rights (the user
    // group model), the local settings (enableSearch), the groups to move
    // to (a list model with roles groupId and groupName), the tree model
    // (hasSignatureVerifier) and the sequence editor's model
    // (getLayoutCount); any may be null.
    Q_PROPERTY(QObject* actions MEMBER m_actions NOTIFY changed)
    Q_PROPERTY(QObject* rights MEMBER m_rights NOTIFY changed)
    Q_PROPERTY(QObject* localSettings MEMBER m_localSettings NOTIFY changed)
    Q_PROPERTY(QObject* groups MEMBER m_groups NOTIFY changed)
    Q_PROPERTY(QObject* treeModel MEMBER m_treeModel NOTIFY changed)
    Q_PROPERTY(QObject* sequences MEMBER m_sequences NOTIFY changed)
    // The object name of the menu last prepared ("" when none).
    Q_PROPERTY(QString menuName READ menuName NOTIFY menuNameChanged)

public:
    explicit TreeMenuModel(QObject* parent = nullptr);

    int tree() const { return static_cast<int>(m_tree); }
    void setTree(int tree);
    QString menuName() const { return m_menuName; }

    // What the menu is opened on: the row's tree item info (null: below
    // the rows) and the selected rows' infos.
    TreeMenuContext contextFor(QObject* rowInfo, const QVariantList& selectedInfos) const;
    // Shows the entries of the menu for that row; its object name, empty
    // when the row has none.
    Q_INVOKABLE QString prepare(QObject* rowInfo, const QVariantList& selectedInfos);

signals:
    void changed();
    void menuNameChanged();

private:
    TreeMenuContext::Tree m_tree = TreeMenuContext::Tree::Resource;
    QPointer<QObject> m_view;
    QPointer<QObject> m_actions;
    QPointer<QObject> m_rights;
    QPointer<QObject> m_localSettings;
    QPointer<QObject> m_groups;
    QPointer<QObject> m_treeModel;
    QPointer<QObject> m_sequences;
    QString m_menuName;
};

} // namespace Corvane::Viewer
