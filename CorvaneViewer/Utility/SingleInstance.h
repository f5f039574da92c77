#pragma once

#include <QString>

#include <functional>

class QSharedMemory;

namespace Corvane::Viewer {

// The rendezvous of every instance of the viewer: a 32-byte shared-memory
// segment (Qt's System V backend on Linux) whose creator is the running
// instance. It holds the instance's status as a QDataStream QString:
// "Running" once the core has started, "NormalExit" or "Restart" after the
// event loop. The segment goes when the last attached process ends.
//
// A process killed without cleaning up leaves its segment behind with no
// process attached. The re-check of checkRunning attaches, reads, detaches
// (Qt removes a segment nobody is attached to) and creates again, so such a
// leftover is taken over instead of blocking every later start.
//
// One instance per user, not per machine: the segment (and its key file in
// the shared temporary folder) of one user must never turn away another
// user of the same computer, so the key carries the user id.
namespace SingleInstance {

inline constexpr const char* Key = "7C1E4A52-93B0-4F6D-A8E2-5D0B61C3F9A4";
inline constexpr int SegmentSize = 32;

inline constexpr const char* StatusUnknown = "Unknown";
inline constexpr const char* StatusRunning = "Running";
inline constexpr const char* StatusNormalExit = "NormalExit";
inline constexpr const char* StatusRestart = "Restart";

// The key of the user `uid`: "<Key>-<uid>".
QString keyOfUser(unsigned uid);
// The key of this process's user (the effective user id).
QString sessionKey();

} // namespace SingleInstance

// True when another instance holds the segment; false when this process now
// holds a new one. `status` is read from the segment only while it is still
// "Unknown", so later calls keep the first status read.
bool checkRunning(QSharedMemory& shared, QString& status);

// Writes `status` into the segment this instance holds.
void writeSharedMemoryStatus(QSharedMemory& shared, const QString& status);

// The status held by a segment that another process owns (attaches, reads,
// detaches); empty when nothing can be read. For tools and tests.
QString readSharedMemoryStatus(const QString& key);

// What start-up does after the guard.
enum class StartDecision {
    Proceed,          // this instance holds the segment: go on starting
    RunRestartHelper, // the previous instance is ending: restart helper, exit -1
    AlreadyRunning,   // show the "already running" dialog
};

// The decision road of start-up: up to ten re-checks one second apart when
// this start follows a self-restart. `sleepOneSecond` is injectable.
StartDecision decideStart(QSharedMemory& shared, QString& status, bool restartOption,
                          const std::function<void()>& sleepOneSecond);

} // namespace Corvane::Viewer
