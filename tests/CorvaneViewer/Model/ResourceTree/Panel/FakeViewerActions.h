#pragma once

// A viewer window's actions as the panel tests' stand-in: each call is
// written down as "name(arguments)", texts quoted and lists in brackets as
// JSON writes them, a list of dragged items by its length.

#include "IViewerActions.h"

#include <DragItemListModel.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace PanelTest {

class FakeViewerActions : public QObject, public Corvane::Viewer::IViewerActions
{
    Q_OBJECT
    Q_INTERFACES(Corvane::Media::IWindowActions Corvane::Viewer::IViewerActions)
public:
    QStringList calls;

    void openInNewTab(const QVariantList& m) override { note("openInNewTab", {QString::number(m.size())}); }
    void openInNewWindow(const QVariantList& m) override { note("openInNewWindow", {QString::number(m.size())}); }
    void openCameraSetup(const QStringList& keys) override { note("openCameraSetup", {list(keys)}); }
    void editWebpage(const QString& id) override { note("editWebpage", {text(id)}); }
    void openEventSearch(const QStringList& keys, qint64 from, qint64 to) override
    {
        note("openEventSearch", {list(keys), QString::number(from), QString::number(to)});
    }
    void openEventLog(const QStringList& keys) override { note("openEventLog", {list(keys)}); }
    void openSetup() override { note("openSetup", {}); }
    void openDeviceSetup(const QStringList& ids) override { note("openDeviceSetup", {list(ids)}); }
    void openAddDevice() override { note("openAddDevice", {}); }
    void openDdnsP2pRegister() override { note("openDdnsP2pRegister", {}); }
    void openSearch(int page) override { note("openSearch", {QString::number(page)}); }
    void openDashboard() override { note("openDashboard", {}); }
    void openMasking() override { note("openMasking", {}); }
    void addWebpage() override { note("addWebpage", {}); }
    void openNewWindow() override { note("openNewWindow", {}); }
    void openLayoutsInNewWindow(const QStringList& ids) override { note("openLayoutsInNewWindow", {list(ids)}); }
    void openSequenceInNewWindow(const QString& id, const QString& name) override
    {
        note("openSequenceInNewWindow", {text(id), text(name)});
    }
    void openItemsInNewWindow(Corvane::Media::DragItemListModel* items) override
    {
        note("openItemsInNewWindow", {QString::number(items ? items->count() : -1)});
    }
    void openMediaInNewWindow(int type, const QString& id, const QString& channel) override
    {
        note("openMediaInNewWindow", {QString::number(type), text(id), text(channel)});
    }
    void addSequence() override { note("addSequence", {}); }
    void editSequence(const QString& name, const QString& id) override { note("editSequence", {text(name), text(id)}); }
    void openSequenceAddCancelDialog() override { note("openSequenceAddCancelDialog", {}); }

private:
    static QString text(const QString& value) { return "\"" + value + "\""; }
    static QString list(const QStringList& values)
    {
        QStringList quoted;
        for (const QString& v : values)
            quoted.append(text(v));
        return "[" + quoted.join(',') + "]";
    }
    void note(const char* name, const QStringList& args) { calls.append(QString::fromLatin1(name) + "(" + args.join(',') + ")"); }
};

} // namespace PanelTest
