#pragma once

// The real core service and Qt bridge over a fresh data folder ("public"
// points into it, so the viewer's settings file lands there too), with the
// helpers the shell's tests share.

#include "FakeCoreService.h" // WaitFor

#include <CoreService.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace ShellTest {

using BridgeTest::WaitFor;

class ShellCoreRig
{
public:
    // prepare, when given, fills the data folder before the core starts.
    explicit ShellCoreRig(const std::function<void(const QString& dataFolder)>& prepare = {})
    {
        m_oldPublic = qgetenv("public");
        qputenv("public", m_dir.path().toUtf8());
        if (prepare)
            prepare(m_dir.path());
        Corvane::Core::CoreServiceOptions options;
        options.dataFolder = m_dir.path();
        core = std::make_shared<Corvane::Core::CoreService>(options);
        // A clock the tests move, so a lock-out's seconds are exact.
        core->SetLoginClockForTest([this] { return now.load(); });
        bridge = std::make_unique<QCoreServiceManager>(core);
        bridge->Start();
    }
    ~ShellCoreRig()
    {
        bridge->Stop();
        bridge.reset();
        core.reset();
        if (m_oldPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_oldPublic);
    }

    Corvane::QLocalSettings& settings() const { return *bridge->Settings(); }
    QString settingsFile() const { return bridge->Settings()->filePath(); }
    // What the settings file holds under a key ("Login/ID" ...).
    QVariant stored(const QString& key) const
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        return file.value(key);
    }

    std::atomic<std::int64_t> now{1'800'000'000};
    std::shared_ptr<Corvane::Core::CoreService> core;
    std::unique_ptr<QCoreServiceManager> bridge;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPublic;
};

} // namespace ShellTest
