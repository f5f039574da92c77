#pragma once

#include <QString>
#include <QStringList>

class QQmlContext;

namespace Corvane::Player {

// "player_settings.ini" in the data folder.
QString playerSettingsPath();

// Reads the two start-up switches of "player_settings.ini" (group "Main":
// UseOpenGLES, DpiPassThrough). The caller fills both with the defaults; a
// stored value replaces its default, a missing key is written with it. A
// file that cannot be read as INI is left as it is and the defaults apply.
void loadLocalSettings(bool& useOpenGLES, bool& dpiPassThrough);
void loadLocalSettings(const QString& iniPath, bool& useOpenGLES, bool& dpiPassThrough);

// The media folder of the command line: the text after the last argument
// that starts with "filepath=" (letter case counts); empty without one.
QString mediaFolderFromArguments(const QStringList& arguments);

// "Oct 17 2023" from the compiler's date text ("Oct 17 2023" or
// "Oct  7 2023").
QString buildDateText(const char* compilerDate);

// Makes the data folder (owner-only) when it is missing.
void createDataFolder(const QString& folder);

// Before the application object: the window's surface has no depth or
// stencil buffer. The scene then draws its items back to front with
// scissor clips only (its clipped items are never rotated); with software
// GL, a frame without depth tests costs markedly less, and the video's
// opaque picture covers what lies below it instead of testing it.
void selectWindowSurfaceFormat();

// Whether the window draws with Qt Quick's software renderer rather than
// OpenGL: when the user asked for neither OpenGL ES ("UseOpenGLES") nor a
// renderer of their own (QT_QUICK_BACKEND, QMLSCENE_DEVICE), and the
// machine has no graphics device. OpenGL would then be a software
// rasteriser that shades every layer of the whole window for each picture,
// where the software renderer repaints only the parts that changed (the
// tile whose picture changed).
bool prefersSoftwareScene(bool useOpenGLES, bool rendererChosen, bool graphicsDevice);
// The above for this process (environment, /dev/dri), applied before the
// first window; true when the software renderer was chosen.
bool selectSceneGraph(bool useOpenGLES);

// The QML types of the player's window, in start-up's order: the shared
// enumerations, the media framework and the viewing grid, the timeline's
// "Corvane.MediaController", "CorvanePlayer" (MainViewModel and the text
// singleton). Once per process.
void registerPlayerTypes();

} // namespace Corvane::Player
