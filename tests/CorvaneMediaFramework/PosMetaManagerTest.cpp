// The tills' receipt text: read out of the metadata XML, decoded from the
// till's character set, published once per change, and the frame queue's
// bound when a player outruns the worker.

#include "PosMetaManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace Corvane::Media;

namespace {

std::string PosXml(const std::string& content)
{
    return "<?xml version=\"1.0\"?><tt:MetadataStream><tt:POSData><tt:POSFrame><content>" + content +
           "</content></tt:POSFrame></tt:POSData></tt:MetadataStream>";
}

MetaFrameSharedPtr Frame(const std::string& text)
{
    return std::make_shared<MetaFrame>(text, static_cast<int64_t>(text.size()));
}

template <class Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return predicate();
}

Corvane::Device::TextSearchItem Till(const char* id, bool enable, const char* encoding)
{
    Corvane::Device::TextSearchItem item;
    item.posID = id;
    item.enable = enable;
    item.encodingType = encoding;
    return item;
}

} // namespace

TEST(PosMetaManager, ReceiptContentTable)
{
    const std::pair<std::string, std::string> cases[] = {
        {PosXml("TOTAL 3500"), "TOTAL 3500"},
        {PosXml(""), ""},
        {"<tt:POSData><tt:POSFrame><content>first</content></tt:POSFrame>"
         "<tt:POSFrame><content>second</content></tt:POSFrame></tt:POSData>",
         "first"},
        {"<root><tt:POSData><other/></tt:POSData></root>", ""}, // no POSFrame
        {"<tt:POSData><tt:POSFrame><content>open", ""},          // does not parse
        {"", ""},
        {"not xml at all", ""},
        {"\x01\x02\xff\xfe binary", ""},
        {PosXml("Kaffee 2,50 \xe2\x82\xac \xe5\x90\x88\xe8\xa8\x88"), "Kaffee 2,50 \xe2\x82\xac \xe5\x90\x88\xe8\xa8\x88"},
        // The bytes are taken as UTF-8 whatever the declaration says; the
        // till's character set, not the XML's, decodes them afterwards.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tt:POSData><tt:POSFrame><content>\xc3\xa9</content>"
         "</tt:POSFrame></tt:POSData>",
         "\xc3\xa9"},
        {"<ns:POSData><ns:POSFrame><content>other prefix</content></ns:POSFrame></ns:POSData>", ""},
        {"<POSData><POSFrame><content>no prefix</content></POSFrame></POSData>", ""},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(PosMetaManager::ReceiptContent(xml), expected) << xml;
}

TEST(PosMetaManager, DecodesWithTheTillsCharacterSet)
{
    struct Case {
        QByteArray bytes;
        const char* encoding;
        QString expected;
    };
    const Case cases[] = {
        {QByteArray("\xbf\xb5\xbc\xf6\xc1\xf5"), "EUC-KR", QString::fromUtf8("영수증")},
        {QByteArray("\xa4\x6a"), "BIG5", QString::fromUtf8("大")},
        {QByteArray("\x82\xa0"), "SHIFT-JIS", QString::fromUtf8("あ")},
        {QByteArray("\xea\xb9\x80"), "UTF-8", QString::fromUtf8("김")},
        {QByteArray("\xea\xb9\x80"), "", QString::fromUtf8("김")},
        {QByteArray("\xea\xb9\x80"), "NO-SUCH-SET", QString::fromUtf8("김")},
        {QByteArray("plain"), "US-ASCII", QStringLiteral("plain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosMetaManager::DecodeTillText(c.bytes, QString::fromLatin1(c.encoding)), c.expected)
            << c.encoding;
}

TEST(PosMetaManager, PublishesEachChangeOnceInTheFirstEnabledTillsSet)
{
    PosMetaManager manager;
    QSignalSpy spy(&manager, &PosMetaManager::posDataChanged);
    manager.setPosConfList({Till("1", false, "UTF-8"), Till("2", true, "EUC-KR")});

    manager.onNewMetaFrame(Frame(PosXml("\xbf\xb5\xbc\xf6\xc1\xf5")));
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toString(), QString::fromUtf8("영수증"));
    EXPECT_EQ(manager.posMeta(), QString::fromUtf8("영수증"));

    // The same receipt again: nothing new. Then XML without a receipt: the
    // text empties, once.
    manager.onNewMetaFrame(Frame(PosXml("\xbf\xb5\xbc\xf6\xc1\xf5")));
    manager.onNewMetaFrame(Frame("<tt:POSData/>"));
    manager.onNewMetaFrame(Frame("<broken"));
    ASSERT_TRUE(WaitFor([&] { return manager.queuedFrames() == 0 && spy.count() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toString().isEmpty());

    // Set from the GUI side: announced, and unchanged text is not.
    manager.setPosMeta(QStringLiteral("by hand"));
    manager.setPosMeta(QStringLiteral("by hand"));
    EXPECT_EQ(spy.count(), 3);
    manager.onNewMetaFrame(nullptr);
    EXPECT_EQ(manager.queuedFrames(), 0u);
}

TEST(PosMetaManager, QueueKeepsOnlyTheNewestFrames)
{
    PosMetaManager manager;
    manager.stop(); // no worker: the queue alone
    for (int i = 0; i < 200; ++i)
        manager.onNewMetaFrame(Frame(PosXml(std::to_string(i))));
    EXPECT_EQ(manager.queuedFrames(), PosMetaManager::kQueueLimit);
}
