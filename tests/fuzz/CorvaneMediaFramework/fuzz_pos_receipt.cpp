// A till's receipt arrives as XML in the stream's metadata, in the till's
// own character set: any bytes must give a receipt text (or none) without
// crashing, under every character set a till may name, and the same text
// whether read once or twice.
#include "PosMetaManager.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using Corvane::Media::PosMetaManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the till's character set; the rest is the frame.
    static const char* const kEncodings[] = {"",          "UTF-8",  "EUC-KR",  "Shift_JIS", "GB18030", "Big5",
                                             "ISO-8859-1", "cp1252", "KOI8-R",  "UTF-16",    "UTF-32",  "no such set"};
    const char* encoding = kEncodings[data[0] % (sizeof kEncodings / sizeof kEncodings[0])];
    const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string content = PosMetaManager::ReceiptContent(xml);
    if (content.size() > xml.size() || PosMetaManager::ReceiptContent(xml) != content)
        std::abort();
    const QString text = PosMetaManager::DecodeTillText(QByteArray::fromStdString(content), QString::fromLatin1(encoding));
    if (text != PosMetaManager::DecodeTillText(QByteArray::fromStdString(content), QString::fromLatin1(encoding)))
        std::abort();
    // The whole frame as till text too: what a till without XML would send.
    (void)PosMetaManager::DecodeTillText(QByteArray::fromStdString(xml), QString::fromLatin1(encoding));
    return 0;
}
