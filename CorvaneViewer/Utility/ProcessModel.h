#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Viewer {

// Restarts the program through "restart.sh", shipped beside the executable:
// the script ends the instance whose process id the program recorded (only
// when that id is still this user's instance of this executable), waits for
// it with a bound and starts the program again. QML type "ProcessModel" of
// "Corvane.Process" 1.0 (the "already running" dialog uses it).
class ProcessModel : public QObject
{
    Q_OBJECT

public:
    explicit ProcessModel(QObject* parent = nullptr);

    // Starts the script detached with the program's file name and the
    // process-id file; does not wait and does not look at the outcome.
    Q_INVOKABLE void runRestartBatch();

    // "restart.sh" in the program's folder.
    static QString restartScriptPath();
};

} // namespace Corvane::Viewer
