#pragma once

// Stand-ins for a panel's QML functions and for a window's actions, each
// writing down its calls as "name(arguments)", for the menu tables' tests.

#include "IViewerActions.h"

#include <Define/CorvaneItemType.h>
#include <DragItemListModel.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace MenuTest {

using Type = CorvaneViewerDefine::CorvaneItemType;

inline QString Arg(const QVariant& v)
{
    if (v.userType() == QMetaType::QStringList)
        return "[" + v.toStringList().join(',') + "]";
    if (QObject* object = v.value<QObject*>())
        return object->objectName();
    return v.toString();
}

// The panels' (and the monitoring view's) functions the entries call, written down as "name(args)".
class FakeView : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* dragSource READ dragSource CONSTANT)
public:
    QStringList calls;
    Corvane::Media::DragItemListModel items;
    QObject* dragSource() { return &items; }

#define CALL0(name) \
    Q_INVOKABLE QVariant name() { return note(#name, {}); }
#define CALL1(name) \
    Q_INVOKABLE QVariant name(QVariant a) { return note(#name, {a}); }
#define CALL2(name) \
    Q_INVOKABLE QVariant name(QVariant a, QVariant b) { return note(#name, {a, b}); }
#define CALL3(name) \
    Q_INVOKABLE QVariant name(QVariant a, QVariant b, QVariant c) { return note(#name, {a, b, c}); }
    CALL0(expandAll)
    CALL0(collapseAll)
    CALL0(sortByChannelNumbers)
    CALL0(sortByNames)
    CALL0(openSelection)
    CALL2(openItem)
    CALL1(deleteItems)
    CALL3(renameItem)
    CALL1(moveGroup)
    CALL0(exportVideoWithSelection)
    CALL2(connectDevices)
    CALL0(makeGroup)
    CALL0(requestAutoRegister)
    CALL0(requestInitialPassword)
    CALL0(openMediaFileDialog)
    CALL1(openLocalFolder)
    CALL1(verifyFiles)
    CALL1(useFileAsBackground)
    CALL0(newGroupWithSelection)
    CALL0(makeNewLayout)
    CALL1(openLayoutNode)
    CALL1(saveLayoutNode)
    CALL1(openSaveAsDialog)
    CALL1(toggleLayoutLock)
    CALL2(openSequenceNode)
    CALL0(autoRegister)
    CALL0(showAlarmPanel)
    CALL0(openVolume)
    CALL0(toggleFullScreen)
    CALL0(clearLayout)
    CALL0(toggleChannelNames)
    // Fills the list a new window takes (not a call the entry is judged by).
    Q_INVOKABLE QVariant refillOpenItems()
    {
        items.removeAll();
        items.append(QStringLiteral("x"), Type::Camera);
        return true;
    }

private:
    QVariant note(const char* name, const QVariantList& args)
    {
        QStringList text;
        for (const QVariant& a : args)
            text.append(Arg(a));
        calls.append(QString::fromLatin1(name) + "(" + text.join(',') + ")");
        return {};
    }
};

class FakeActions : public Corvane::Viewer::IViewerActions
{
public:
    QStringList calls;
    void openInNewTab(const QVariantList&) override { calls.append("openInNewTab"); }
    void openInNewWindow(const QVariantList&) override { calls.append("openInNewWindow"); }
    void openCameraSetup(const QStringList& keys) override { calls.append("openCameraSetup([" + keys.join(',') + "])"); }
    void editWebpage(const QString& id) override { calls.append("editWebpage(" + id + ")"); }
    void openEventSearch(const QStringList& keys, qint64, qint64) override
    {
        calls.append("openEventSearch([" + keys.join(',') + "])");
    }
    void openEventLog(const QStringList& keys) override { calls.append("openEventLog([" + keys.join(',') + "])"); }
    void openSetup() override { calls.append("openSetup()"); }
    void openDeviceSetup(const QStringList& ids) override { calls.append("openDeviceSetup([" + ids.join(',') + "])"); }
    void openAddDevice() override { calls.append("openAddDevice()"); }
    void openDdnsP2pRegister() override { calls.append("openDdnsP2pRegister()"); }
    void openSearch(int page) override { calls.append(QStringLiteral("openSearch(%1)").arg(page)); }
    void openDashboard() override { calls.append("openDashboard()"); }
    void openMasking() override { calls.append("openMasking()"); }
    void addWebpage() override { calls.append("addWebpage()"); }
    void openNewWindow() override { calls.append("openNewWindow()"); }
    void openLayoutsInNewWindow(const QStringList& ids) override
    {
        calls.append("openLayoutsInNewWindow([" + ids.join(',') + "])");
    }
    void openSequenceInNewWindow(const QString& id, const QString& name) override
    {
        calls.append("openSequenceInNewWindow(" + id + "," + name + ")");
    }
    void openItemsInNewWindow(Corvane::Media::DragItemListModel* items) override
    {
        calls.append(QStringLiteral("openItemsInNewWindow(%1)").arg(items ? items->count() : -1));
    }
    void openMediaInNewWindow(int type, const QString& id, const QString& channel) override
    {
        calls.append(QStringLiteral("openMediaInNewWindow(%1,%2,%3)").arg(type).arg(id, channel));
    }
    void addSequence() override { calls.append("addSequence()"); }
    void editSequence(const QString& name, const QString& id) override { calls.append("editSequence(" + name + "," + id + ")"); }
    void openSequenceAddCancelDialog() override { calls.append("openSequenceAddCancelDialog()"); }
};

} // namespace MenuTest
