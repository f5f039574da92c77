#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Corvane::Viewer {

// Where the viewer windows and the window hosts find the objects they
// publish to QML that other parts of the program provide (the resource
// panel's shared models, the registration screens' view models ...). A part
// that is built registers its provider at start-up; a name nobody
// registered is published as null, and the QML that uses it stays hidden.
//
// Shared providers return the one process-wide object (they own it); window
// providers make a new object for one window, which the window then owns.
// GUI thread only.
class WindowObjectRegistry
{
public:
    using SharedProvider = std::function<QObject*()>;
    using WindowProvider = std::function<QObject*(QObject* window)>;

    static void registerShared(const QString& name, SharedProvider provider);
    static void registerPerWindow(const QString& name, WindowProvider provider);
    // Removes every provider (tests).
    static void clear();

    // The shared object of `name`, made on first use; null when none.
    static QObject* shared(const QString& name);
    // A new object of `name` for `window`; null when none.
    static QObject* createForWindow(const QString& name, QObject* window);
};

} // namespace Corvane::Viewer
