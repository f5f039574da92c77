#pragma once

#include <QCoreServiceEvent.h>
#include <DragItemListModel.h>
#include <MediaLayoutViewModel.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class LayoutTabListModel;
class QCoreServiceManager;

// A window's model of its tab bar of open layouts and sequences: opens,
// adds and closes tabs, lists a sequence's layouts with their dwell times,
// and keeps tabs in step with layouts and sequences renamed or removed
// elsewhere. The bar is never left empty by a close. One per window,
// published as "layoutNavigationViewModel". GUI thread only.
class LayoutNavigationViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LayoutTabListModel* layoutTabModel READ layoutTabModel NOTIFY layoutChangedEvent)
    Q_PROPERTY(Corvane::Media::MediaLayoutViewModel* layoutViewModel READ layoutViewModel NOTIFY
                   layoutViewModelChanged)

public:
    explicit LayoutNavigationViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~LayoutNavigationViewModel() override;

    LayoutTabListModel* layoutTabModel() const { return m_tabs; }
    // Reused for every load; the tab bar reads it right after each.
    Corvane::Media::MediaLayoutViewModel* layoutViewModel() const { return m_layoutViewModel; }

    Q_INVOKABLE QList<QString> closeAllButThis(QString layoutId);
    // One map per layout of the sequence, in stored order: "layoutId",
    // "delayMs" (the dwell time in seconds) and "order".
    Q_INVOKABLE QVariantList getLayoutListOfSequence(QString sequenceId);
    // Fills layoutViewModel from the cached layout; an unknown id loads an
    // empty layout.
    Q_INVOKABLE void loadFromCoreService(QString layoutId);
    // The tabs' uuids in tab order that name stored layouts (new layouts
    // and sequences are left out): what the window arrangement keeps.
    QStringList getLayoutTabList() const;

public slots:
    // A new tab shows a new, empty layout stored under the tab's uuid (see
    // showNewLayout).
    void makeNewTab();
    void addTab(int type, QString name, QString uuid);
    void saveTab(QString name);
    void closeTab(QString layoutId);
    // The tab of `previousId` now shows the layout `layoutId` named `name`
    // (a layout saved under a new name).
    void retargetTab(QString previousId, QString layoutId, QString name);
    void coreServiceEventTriggered(QCoreServiceEventPtr event);
    void closeAll();

signals:
    void layoutChangedEvent(LayoutTabListModel* arg);
    void mediaOpen(int type, QString itemId, QString channelNumber);
    void listMediaOpen(Corvane::Media::DragItemListModel* dragItemListModel);
    void gridItemsMediaOpen(QVariantList items);
    void layoutNameChanged(QString layoutId, QString layoutName);
    void layoutOpen(QString layoutId, QString layoutName, Corvane::Media::MediaLayoutViewModel* layoutViewModel);
    void sequenceOpen(QString sequenceId, QString sequenceName);
    // A sequence was stored (edited or renamed, here or in another window);
    // the object cache already holds its new steps, so an open tab of it
    // restarts from them.
    void sequenceSaved(QString sequenceId, QString sequenceName);
    void layoutViewModelChanged();

private:
    void closeEveryTab(const QString& id);
    // The window has one viewing grid, which shows layoutViewModel: the
    // layout of a new tab carries the tab's uuid, so that a save from the
    // grid stores it under that uuid and the tab names a stored layout
    // (the tabs the window arrangement keeps across a restart).
    void showNewLayout(const QString& uuid);
    // A layout opened into the window gets its tab: the one with its uuid,
    // or a new one.
    void selectOrAddTab(const QString& layoutId, const QString& layoutName);

    QPointer<QCoreServiceManager> m_bridge;
    LayoutTabListModel* m_tabs;
    Corvane::Media::MediaLayoutViewModel* m_layoutViewModel;
};
