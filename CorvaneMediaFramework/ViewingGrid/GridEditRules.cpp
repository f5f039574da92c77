#include "GridEditRules.h"

#include "Utility/StoredNames.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <cmath>

namespace Corvane::Media {

QString GridEditRules::sharedLayoutMessage()
{
    return QCoreApplication::translate("CorvaneLinguist", "Shared layout can not be edited.");
}

QString GridEditRules::lockedLayoutMessage()
{
    return QCoreApplication::translate("CorvaneLinguist", "Layout is locked.");
}

QString GridEditRules::videoLimitMessage()
{
    // The text names 64 whatever the configured limit is.
    return QCoreApplication::translate("CorvaneLinguist", "A maximum of 64 videos can be added on a layout.");
}

QString GridEditRules::webLimitMessage()
{
    return QCoreApplication::translate("CorvaneLinguist", "A maximum of 8 webpages can be added on a layout.");
}

QString GridEditRules::emptyNameMessage()
{
    return QCoreApplication::translate("CorvaneLinguist", "Enter the name.");
}

bool GridEditRules::isShared(const QString& ownerId, const QString& loginId)
{
    return !ownerId.isEmpty() && ownerId != loginId;
}

QString GridEditRules::editRefusal(bool shared, bool locked)
{
    if (shared)
        return sharedLayoutMessage();
    if (locked)
        return lockedLayoutMessage();
    return QString();
}

bool GridEditRules::acceptableLayoutName(const QString& name)
{
    return !name.trimmed().isEmpty();
}

QString GridEditRules::nameProblem(const QString& name)
{
    if (!acceptableLayoutName(name))
        return emptyNameMessage();
    if (!IsStorableName(name))
        return UnstorableNameText();
    return {};
}

GridEditRules::Plan GridEditRules::planOpen(const QVector<Entry>& entries, int videoPresent, int webPresent,
                                            int maxVideo, int maxWeb, bool gridEmpty, bool hasStart, QPoint start)
{
    Plan plan;
    int videoLeft = std::max(0, maxVideo - videoPresent);
    int webLeft = std::max(0, maxWeb - webPresent);
    const int side = std::max(1, int(std::ceil(std::sqrt(double(entries.size())))));
    const bool block = gridEmpty;
    const QPoint blockOrigin = hasStart ? start : QPoint(0, 0);
    QPoint cell = blockOrigin;
    int inRow = 0;

    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        bool take = false;
        switch (entry.kind) {
        case Channel:
            take = videoLeft > 0;
            if (take)
                --videoLeft;
            else
                plan.videoLimitHit = true;
            break;
        case Webpage:
            take = webLeft > 0;
            if (take)
                --webLeft;
            else
                plan.webLimitHit = true;
            break;
        case LocalResource:
            if (!entry.videoFile) {
                take = true; // images are never limited
            } else {
                take = videoLeft > 0;
                if (take)
                    --videoLeft;
                else
                    plan.videoLimitHit = true;
            }
            break;
        default:
            break; // layouts and sequences are opened elsewhere
        }
        if (!take)
            continue;
        Placement placement;
        placement.index = i;
        if (block) {
            placement.hasStart = true;
            placement.start = cell;
            if (++inRow == side) {
                inRow = 0;
                cell = QPoint(blockOrigin.x(), cell.y() + 1);
            } else {
                cell.rx() += 1;
            }
        } else if (hasStart) {
            placement.hasStart = true;
            placement.start = start;
        }
        plan.created << placement;
    }
    return plan;
}

QVariantMap GridEditRules::planOpenForQml(const QVariantList& entries, int videoPresent, int webPresent, int maxVideo,
                                          int maxWeb, bool gridEmpty, bool hasStart, int startX, int startY)
{
    QVector<Entry> list;
    for (const QVariant& v : entries) {
        const QVariantMap m = v.toMap();
        list << Entry{m.value(QStringLiteral("kind")).toInt(), m.value(QStringLiteral("videoFile")).toBool()};
    }
    const Plan plan = planOpen(list, videoPresent, webPresent, maxVideo, maxWeb, gridEmpty, hasStart,
                               QPoint(startX, startY));
    QVariantList created;
    for (const Placement& p : plan.created)
        created << QVariantMap{{QStringLiteral("index"), p.index},
                               {QStringLiteral("hasStart"), p.hasStart},
                               {QStringLiteral("x"), p.start.x()},
                               {QStringLiteral("y"), p.start.y()}};
    return QVariantMap{{QStringLiteral("created"), created},
                       {QStringLiteral("videoLimitHit"), plan.videoLimitHit},
                       {QStringLiteral("webLimitHit"), plan.webLimitHit}};
}

QString GridEditRules::limitMessage(bool videoLimitHit, bool webLimitHit)
{
    if (videoLimitHit)
        return videoLimitMessage();
    if (webLimitHit)
        return webLimitMessage();
    return QString();
}

bool GridEditRules::asksBeforeDroppingMasks(bool maskingMode, bool dontAskAgain, int maskCount)
{
    return maskingMode && !dontAskAgain && maskCount > 0;
}

} // namespace Corvane::Media
