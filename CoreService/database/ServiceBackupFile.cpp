#include "ServiceBackupFile.h"

#include "DatabaseManagerSupport.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Corvane::Core {

namespace {

constexpr int FastestLevel = 1;

struct CompressorFree
{
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorFree
{
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

} // namespace

bool ServiceBackupFile::Write(const QByteArray& database, const QString& path)
{
    if (database.isEmpty())
        return false;
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(FastestLevel));
    if (!compressor)
        return false;
    const std::size_t size = static_cast<std::size_t>(database.size());
    QByteArray file(4 + static_cast<int>(libdeflate_zlib_compress_bound(compressor.get(), size)), Qt::Uninitialized);
    const std::uint32_t announced = static_cast<std::uint32_t>(size);
    file[0] = static_cast<char>(announced >> 24);
    file[1] = static_cast<char>(announced >> 16);
    file[2] = static_cast<char>(announced >> 8);
    file[3] = static_cast<char>(announced);
    const std::size_t compressed = libdeflate_zlib_compress(compressor.get(), database.constData(), size,
                                                            file.data() + 4, static_cast<std::size_t>(file.size() - 4));
    if (compressed == 0)
        return false;
    file.truncate(4 + static_cast<int>(compressed));
    // Written beside the target and renamed over it: a backup that fails
    // half-way never replaces an earlier file of the same name.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // The copy holds the devices' enciphered credentials: readable by this
    // account only, whatever the folder's other files allow.
    if (!target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (target.write(file) != file.size() || !target.commit())
        return false;
    CLOG_INFO(DbTag, "[ServiceBackupFile] written: {} bytes from {}", file.size(), database.size());
    return true;
}

bool ServiceBackupFile::Read(const QString& path, std::uint32_t maxBytes, QByteArray& database)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The announced size decides what is allocated: bound it, and the
    // compressed size with it, before reading anything else.
    const qint64 fileSize = source.size();
    const QByteArray head = source.peek(4);
    if (head.size() < 4)
        return false;
    const std::uint32_t announced = (std::uint32_t(std::uint8_t(head[0])) << 24) |
                                    (std::uint32_t(std::uint8_t(head[1])) << 16) |
                                    (std::uint32_t(std::uint8_t(head[2])) << 8) | std::uint32_t(std::uint8_t(head[3]));
    if (announced == 0 || announced > maxBytes || announced > std::uint32_t(INT32_MAX) ||
        fileSize > qint64(announced) + announced / 100 + 1024) {
        CLOG_ERROR(DbTag, "[ServiceBackupFile] Not a backup file of an acceptable size: {}", path.toStdString());
        return false;
    }
    const QByteArray data = source.readAll();
    source.close();
    if (data.size() != fileSize)
        return false;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    QByteArray out(static_cast<int>(announced), Qt::Uninitialized);
    // Exactly the announced length: a stream that would inflate to more
    // finds no room, one that ends early is short; both fail, as does a
    // stream whose checksum does not match.
    const libdeflate_result result =
        libdeflate_zlib_decompress(decompressor.get(), data.constData() + 4, static_cast<std::size_t>(data.size() - 4),
                                   out.data(), static_cast<std::size_t>(out.size()), nullptr);
    if (result != LIBDEFLATE_SUCCESS) {
        CLOG_ERROR(DbTag, "[ServiceBackupFile] The stream of {} does not inflate to {} bytes", path.toStdString(),
                   announced);
        return false;
    }
    database = std::move(out);
    return true;
}

} // namespace Corvane::Core
