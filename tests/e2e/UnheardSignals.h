#pragma once
// What the automation hook saw: the QML signals of the program's own
// documents that were emitted with nobody connected (cmd
// "unconnectedSignals"), as "Type.signal of "object" xN", less the
// announcements listed below, which a component makes whether or not
// anyone around it needs them.

#include "HookClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace CorvaneTest {

// Announcements, each with why nobody needs to hear it everywhere.
inline const QStringList& AnnouncedSignals()
{
    static const QStringList announced = {
        // The grid's results of opening media and of loading a layout: the
        // stand-alone player follows them (verification), a viewer tab does
        // not need to.
        QStringLiteral("ViewingGrid.mediaOpenResult"),
        QStringLiteral("ViewingGrid.mediaStatusChanged"),
        QStringLiteral("ViewingGrid.savedLayoutLoaded"),
        // The grid's edits: a viewer tab mirrors them into the layout tree;
        // the stand-alone player keeps no layouts.
        QStringLiteral("ViewingGrid.itemsAdded"),
        QStringLiteral("ViewingGrid.itemsRemoved"),
        QStringLiteral("ViewingGrid.itemsUpdated"),
        QStringLiteral("ViewingGrid.layoutPropertyUpdated"),
        // The media controller relays its model's redraw; its window moves
        // are heard by the bookmark panel once both exist (the first comes
        // while the controller is being made).
        QStringLiteral("MediaControllerView.selectedTimelineUpdated"),
        QStringLiteral("MediaControllerView.timelineVisibleTimeChanged"),
        // The selection trees announce every change of their selection; the
        // search pages read the selection when they search.
        QStringLiteral("CorvaneEventFilterTree.selectedEventChanged"),
        QStringLiteral("CorvaneDeviceSelectionTree.selectedDeviceChanged"),
        QStringLiteral("CorvaneUserFilterTree.selectedUserChanged"),
        // Heard by the tree's nodes; before the first load there are none.
        QStringLiteral("CorvaneEventFilterTree.nodesOutdated"),
        QStringLiteral("CorvaneDeviceSelectionTree.nodesOutdated"),
    };
    return announced;
}

inline QStringList UnheardSignals(HookClient& hook, QString* error)
{
    const QJsonObject reply = hook.send({{"cmd", "unconnectedSignals"}});
    if (!reply.value("ok").toBool()) {
        *error = reply.value("error").toString();
        return {};
    }
    QStringList unheard;
    for (const QJsonValue& value : reply.value("signals").toArray()) {
        const QJsonObject entry = value.toObject();
        const QString signal = entry.value("signal").toString();
        if (AnnouncedSignals().contains(signal))
            continue;
        unheard.append(signal + " of \"" + entry.value("object").toString() + "\" x"
                       + QString::number(entry.value("count").toInt()));
    }
    return unheard;
}

} // namespace CorvaneTest
