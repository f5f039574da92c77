#pragma once

#include <QString>

#include <initializer_list>
#include <memory>

class QObject;
class QQmlApplicationEngine;

namespace Corvane::Viewer {

// The QML engine of a window host: import path "qrc:/", the shared objects
// the host publishes (the same process-wide instances the viewer windows
// publish; a name nobody provides is null) and the host's root document.
// Destroying it destroys the engine and the document.
class HostEngine
{
public:
    HostEngine();
    ~HostEngine();

    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    // Publishes the shared objects of these names.
    void publishShared(std::initializer_list<const char*> names);
    void publish(const char* name, QObject* object);
    // Loads the root document (the host shows nothing when it does not load,
    // which the log says).
    void loadRoot(const QString& url);
    // Closes every top-level window of the engine's documents.
    void closeWindows();

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace Corvane::Viewer
