#pragma once

#include "BaseTreeItemInfo.h"

#include <MediaLayoutViewModel.h>

#include <QString>

namespace Corvane::Core {
struct Layout;
}

// The payload of layout nodes and sequence steps: the layout's content as a
// layout view model of its own, which follows the core's layout changes by
// itself; the info forwards the tree's edits to it.
class LayoutTreeItemInfo : public BaseTreeItemInfo
{
    Q_OBJECT
    Q_PROPERTY(bool saveStatus READ saveStatus NOTIFY saveStatusChanged)
    Q_PROPERTY(Corvane::Media::MediaLayoutViewModel* layoutViewModel READ layoutViewModel NOTIFY layoutViewModelChanged)

public:
    explicit LayoutTreeItemInfo(QObject* parent = nullptr);
    ~LayoutTreeItemInfo() override;

    bool saveStatus() const { return m_layoutViewModel.saveStatus(); }
    Corvane::Media::MediaLayoutViewModel* layoutViewModel() { return &m_layoutViewModel; }

    void addCameraItem(const QString& deviceId, const QString& channelId);
    void addWebpageItem(const QString& webPageId);
    void addLocalfile(const QString& fileUrl);
    void removeItem(const QString& itemId);
    void setLayout(const Corvane::Core::Layout& layout);

signals:
    // Declared for the views; status changes go through the base class's
    // signal, and the view model's address never changes.
    void itemStatusChanged(int status);
    void saveStatusChanged();
    void layoutViewModelChanged();

public slots:
    void saveLayout();

private:
    Corvane::Media::MediaLayoutViewModel m_layoutViewModel{nullptr, true};
};
