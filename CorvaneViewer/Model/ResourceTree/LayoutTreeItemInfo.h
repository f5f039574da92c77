#pragma once

#include "BaseTreeItemInfo.h"

#include <MediaLayoutViewModel.h>

#include <QString>

#include <memory>

namespace Corvane::Core {
struct Layout;
}

// The payload of layout nodes and sequence steps: the layout's content as a
// layout view model of its own, which follows the core's layout changes by
// itself; the info forwards the tree's edits to it.
//
// The view model is made when it is first needed (a view asks for it, or
// the tree forwards an edit): a tree of thousands of layouts would
// otherwise build and subscribe a model per layout and per step that no one
// opens. Until then the info keeps the last layout record it was given, and
// the model starts from that one; an untouched layout is saved as stored.
class LayoutTreeItemInfo : public BaseTreeItemInfo
{
    Q_OBJECT
    Q_PROPERTY(bool saveStatus READ saveStatus NOTIFY saveStatusChanged)
    Q_PROPERTY(Corvane::Media::MediaLayoutViewModel* layoutViewModel READ layoutViewModel NOTIFY layoutViewModelChanged)

public:
    explicit LayoutTreeItemInfo(QObject* parent = nullptr);
    ~LayoutTreeItemInfo() override;

    bool saveStatus() const { return !m_layoutViewModel || m_layoutViewModel->saveStatus(); }
    Corvane::Media::MediaLayoutViewModel* layoutViewModel() { return &model(); }
    // Whether the view model has been made (for tests and benchmarks).
    bool hasLayoutViewModel() const { return m_layoutViewModel != nullptr; }

    void addCameraItem(const QString& deviceId, const QString& channelId);
    void addWebpageItem(const QString& webPageId);
    void addLocalfile(const QString& fileUrl);
    void removeItem(const QString& itemId);
    void setLayout(const Corvane::Core::Layout& layout);
    // The same from a record that others (the steps showing the layout)
    // may share: kept as it is until the view model is made.
    void setLayout(std::shared_ptr<const Corvane::Core::Layout> layout);

signals:
    // Declared for the views; status changes go through the base class's
    // signal, and the view model's address never changes.
    void itemStatusChanged(int status);
    void saveStatusChanged();
    void layoutViewModelChanged();

public slots:
    void saveLayout();

private:
    Corvane::Media::MediaLayoutViewModel& model();

    std::unique_ptr<Corvane::Media::MediaLayoutViewModel> m_layoutViewModel;
    // The record the model starts from, while there is no model.
    std::shared_ptr<const Corvane::Core::Layout> m_pendingLayout;
};
