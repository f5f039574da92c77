#pragma once

// What the tests of QML screens share: waiting with the event loop running,
// finding items by object name, saving a frame of a window, and running a
// test again under Xvfb (the offscreen platform cannot grab windows).

#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace CorvaneTest {

// Runs the event loop until `done` holds; false when `ms` passed first.
bool WaitForGui(const std::function<bool()>& done, int ms = 10000);

// Runs the event loop until no item of `window` waits to be laid out, so
// that its geometry is what the next input event meets; false after `ms`.
bool WaitForPolished(QQuickWindow* window, int ms = 10000);

// Whether this run can grab windows (not on the offscreen platform).
bool CanGrabWindows();

// Walks the visual tree (delegates made by repeaters have no object parent).
QQuickItem* FindQuickItem(QQuickItem* root, const QString& name);
QQuickItem* FindQuickItem(QQuickWindow* window, const QString& name);

// Saves the next frame of `window` as folder/name.png; true when it shows
// more than a plain fill.
bool SaveWindowShot(QQuickWindow* window, const QString& folder, const QString& name);

// Runs the test named `test` of this program again under Xvfb with Mesa's
// software OpenGL, the server started with `screen` ("-screen 0 ..." and
// further options), and expects it to pass there.
void RunThisTestUnderXvfb(const char* test, const QString& screen = QStringLiteral("-screen 0 1600x1000x24"));

} // namespace CorvaneTest
