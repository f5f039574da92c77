#pragma once

// A window's actions as the tests' stand-in: every call is written down as
// "name(arguments)", item models by their item ids.

#include "IWindowActions.h"
#include "MediaLayoutItemViewModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace GridTest {

// The item ids of tiles or item models, joined by ",".
inline QString ItemIds(const QVariantList& list)
{
    QStringList out;
    for (const QVariant& v : list) {
        QObject* object = v.value<QObject*>();
        auto* model = qobject_cast<Corvane::Media::MediaLayoutItemViewModel*>(object);
        if (!model && object)
            model = qobject_cast<Corvane::Media::MediaLayoutItemViewModel*>(object->property("itemModel").value<QObject*>());
        out.append(model ? model->itemId() : QStringLiteral("?"));
    }
    return out.join(QLatin1Char(','));
}

class FakeWindowActions : public QObject, public Corvane::Media::IWindowActions
{
    Q_OBJECT
    Q_INTERFACES(Corvane::Media::IWindowActions)
public:
    QStringList calls;
    void openInNewTab(const QVariantList& models) override { calls.append("openInNewTab(" + ItemIds(models) + ")"); }
    void openInNewWindow(const QVariantList& models) override
    {
        calls.append("openInNewWindow(" + ItemIds(models) + ")");
    }
    void openCameraSetup(const QStringList& keys) override { calls.append("openCameraSetup(" + keys.join(',') + ")"); }
    void editWebpage(const QString& id) override { calls.append("editWebpage(" + id + ")"); }
    void openEventSearch(const QStringList& keys, qint64 from, qint64 to) override
    {
        calls.append(QStringLiteral("openEventSearch(%1,%2,%3)").arg(keys.join(',')).arg(from).arg(to));
    }
    void openEventLog(const QStringList& keys) override { calls.append("openEventLog(" + keys.join(',') + ")"); }
};

} // namespace GridTest
