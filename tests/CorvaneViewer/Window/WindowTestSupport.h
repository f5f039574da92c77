#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QThread>

#include <functional>

namespace WindowTest {

// Processes events until `done` holds or `ms` have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Searches the window's items and their QObject children (items a Loader
// made hang only in the item tree).
inline QQuickItem* findItem(QObject* root, const char* objectName)
{
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        return nullptr;
    QList<QObject*> pending{window->contentItem()};
    pending.append(window->children());
    QSet<QObject*> seen;
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item && item->objectName() == QLatin1String(objectName))
            return item;
        pending.append(object->children());
        if (item) {
            for (QQuickItem* child : item->childItems())
                pending.append(child);
        }
    }
    return nullptr;
}

inline bool visibleItem(QObject* root, const char* objectName)
{
    QQuickItem* item = findItem(root, objectName);
    return item && item->isVisible();
}

// Saves the window's picture under `name` in the screenshot folder and
// tells whether it shows more than a few colours (not blank).
inline bool saveScreenshot(QObject* root, const QString& name)
{
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        return false;
    // A picture exists once the window was shown and drew a frame.
    window->raise();
    waitFor([window] { return window->isExposed(); }, 10000);
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window->update();
    waitFor([&swapped] { return swapped; }, 10000);
    QObject::disconnect(connection);
    const QImage image = window->grabWindow();
    if (image.isNull())
        return false;
    QDir().mkpath(QStringLiteral(CORVANE_WINDOW_SCREENSHOTS));
    image.save(QStringLiteral(CORVANE_WINDOW_SCREENSHOTS "/") + name + QStringLiteral(".png"));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 8;
}

} // namespace WindowTest
