// A backup file chosen for restore may be anything: damaged or hostile
// bytes must be refused or unpacked within the size bound, never crash.
#include <database/DatabaseManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString file = root.filePath("input.mbk");
    const QString target = root.filePath("out");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    constexpr std::uint32_t kLimit = 1 << 20;
    if (Corvane::Core::DatabaseManager::UnCompressDatabase(file, target, kLimit)) {
        QFileInfo unpacked(QDir(target).filePath("management.sqlite"));
        if (!unpacked.exists() || unpacked.size() > kLimit)
            std::abort();
    }
    return 0;
}
