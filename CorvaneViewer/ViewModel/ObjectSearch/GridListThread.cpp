/*
 * Builds the rows of the result table on a worker thread, so that translating texts and sorting do
 * not hold up the caller. process() copies the records, stores them under the mutex with a new
 * pass number and starts or wakes the thread. run() takes the latest copy, builds rows, sort
 * orders, camera list and id set without the lock, and emits them through processCompleted with
 * that pass number. It then sleeps until new data or the stop flag set by the destructor.
 */
#include "GridListThread.h"

#include <BackgroundThreadPriority.h>
#include <LogTableTypes.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/DeviceChannel.h>
#include <Records/MetaFilter.h>

#include <QCoreApplication>
#include <QHash>
#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <numeric>
#include <string>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;

namespace {

// Has to equal the context written out in the QT_TRANSLATE_NOOP entries, or the lookup misses;
// translate() then returns the word untranslated.
constexpr const char* kContext = "CorvaneLinguist";
const QString kSeparator = QStringLiteral(", ");

// The words a device sends for the attributes of what it saw (and the
// attribute filter's buttons show), looked up by value.
[[maybe_unused]] constexpr const char* kAttributeWords[] = {
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Person"),     QT_TRANSLATE_NOOP("CorvaneLinguist", "Face"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Vehicle"),    QT_TRANSLATE_NOOP("CorvaneLinguist", "Male"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Female"),     QT_TRANSLATE_NOOP("CorvaneLinguist", "Black"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Gray"),       QT_TRANSLATE_NOOP("CorvaneLinguist", "White"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Red"),        QT_TRANSLATE_NOOP("CorvaneLinguist", "Orange"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Yellow"),     QT_TRANSLATE_NOOP("CorvaneLinguist", "Green"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Blue"),       QT_TRANSLATE_NOOP("CorvaneLinguist", "Purple"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Young"),      QT_TRANSLATE_NOOP("CorvaneLinguist", "Adult"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Middle"),     QT_TRANSLATE_NOOP("CorvaneLinguist", "Senior"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Bus"),        QT_TRANSLATE_NOOP("CorvaneLinguist", "Truck"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Motorcycle"), QT_TRANSLATE_NOOP("CorvaneLinguist", "Bicycle"),
};

QString Tr(const std::string& word)
{
    return QCoreApplication::translate(kContext, word.c_str());
}

QString Tr(const char* word)
{
    return QCoreApplication::translate(kContext, word);
}

// The parts of a person: gender, up to two top and two bottom colours
// with their position word, the bag.
QString PersonText(const MetaAttribute& r)
{
    // Male with a red top and a worn bag gives "Male, Red (Top), Bag".
    QString text;
    if (!r.personGender.empty())
        text += Tr(r.personGender[0]) + kSeparator;
    auto clothing = [&](const std::vector<std::string>& colours, const char* position) {
        // Both values go into one arg() call, so a "%2" inside a device's word is not taken for a
        // place marker.
        for (size_t i = 0; i < colours.size() && i < 2; ++i)
            text += QStringLiteral("%1 (%2)").arg(Tr(colours[i]), Tr(position)) + kSeparator;
    };
    clothing(r.personClothingTopColor, "Top");
    clothing(r.personClothingBottomColor, "Bottom");
    if (!r.personBag.empty()) {
        if (r.personBag[0] == "Wear")
            text += Tr("Bag");
        else if (r.personBag[0] == "No")
            text += Tr("No bag");
    }
    return text;
}

QString FaceText(const MetaAttribute& r)
{
    QString text;
    if (!r.faceGender.empty())
        text += Tr(r.faceGender[0]) + kSeparator;
    if (!r.faceAge.empty())
        text += Tr(r.faceAge[0]) + kSeparator;
    if (!r.faceGlasses.empty()) {
        if (r.faceGlasses[0] == "Wear")
            text += Tr("Glasses");
        else if (r.faceGlasses[0] == "No")
            text += Tr("No glasses");
        text += kSeparator;
    }
    if (!r.faceMask.empty()) {
        if (r.faceMask[0] == "Wear")
            text += Tr("Mask");
        else if (r.faceMask[0] == "No")
            text += Tr("No mask");
    }
    return text;
}

QString VehicleText(const MetaAttribute& r)
{
    QString text;
    if (!r.vehicleType.empty())
        text += (r.vehicleType[0] == "Car" ? Tr("Car (Sedan/SUV/Van)") : Tr(r.vehicleType[0])) + kSeparator;
    // One or two colours are written; any other number adds none.
    if (r.vehicleColor.size() == 1)
        text += Tr(r.vehicleColor[0]);
    else if (r.vehicleColor.size() == 2)
        text += Tr(r.vehicleColor[0]) + kSeparator + Tr(r.vehicleColor[1]);
    return text;
}

QString ObjectProperties(const MetaAttribute& r)
{
    switch (r.attributeType) {
    case static_cast<int>(AiClassType::Person):
        return PersonText(r);
    case static_cast<int>(AiClassType::Face):
        return FaceText(r);
    case static_cast<int>(AiClassType::Vehicle):
        return VehicleText(r);
    case static_cast<int>(AiClassType::Ocr):
        return QString::fromStdString(r.ocrNumber);
    default:
        return QString();
    }
}

QString ChannelName(const QCoreServiceDatabase* cache, const std::string& deviceId, int channelId)
{
    Corvane::Core::DeviceChannel channel;
    // Without a cache, or for a channel it does not know, the row shows the translated "Deleted"
    // instead of a name.
    if (cache && cache->FindChannel(deviceId, std::to_string(channelId), channel))
        return QString::fromStdString(channel.name);
    return Tr("Deleted");
}

} // namespace

GridListThread::GridListThread(QObject* parent)
    : GridListThread(QCoreServiceManager::Instance(), parent)
{
}

GridListThread::GridListThread(QCoreServiceManager* bridge, QObject* parent)
    : QThread(parent)
    , m_bridge(bridge)
{
    // Arguments of a signal that is queued to another thread need registered types, and
    // processCompleted is emitted from the worker.
    Corvane::Viewer::RegisterLogTableMetaTypes();
    qRegisterMetaType<std::vector<Corvane::Device::MetaAttribute>*>("std::vector<Corvane::Device::MetaAttribute>*");
}

GridListThread::~GridListThread()
{
    {
        // The flag is set under the mutex so that it cannot slip in between the worker's test and
        // its wait. The inner block releases the lock before wait(), as run() needs it to see the
        // flag. A build under way is finished first.
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_condition.wakeOne();
    }
    wait();
}

quint64 GridListThread::process(Records* metaAttrs)
{
    // Copied here, on the owner's thread, before the worker can see it.
    std::shared_ptr<const Records> copy = metaAttrs ? std::make_shared<const Records>(*metaAttrs) : nullptr;
    const QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    // Declared after copy and therefore destroyed before it, so a large replaced list is not freed
    // while the worker waits for the mutex.
    QMutexLocker lock(&m_mutex);
    m_metaAttrs = metaAttrs;
    m_copy.swap(copy);
    m_cache = cache;
    // Returned here and sent with the result, so the caller can tell which list a result belongs
    // to. Only the latest list is kept: if passes 2 and 3 arrive while 1 is being built, the
    // worker goes straight to 3.
    const quint64 pass = ++m_pass;
    if (isRunning()) {
        m_newData = true;
        m_condition.wakeOne();
    } else {
        start(QThread::LowPriority);
    }
    return pass;
    // The replaced copy is released here, after the unlock.
}

void GridListThread::run()
{
    // QThread::LowPriority changes nothing under Linux's default scheduler.
    Corvane::Viewer::LowerCurrentThreadPriority();
    // process() numbers from 1, so 0 matches no list handed over.
    quint64 built = 0;
    for (;;) {
        Records* metaAttrs = nullptr;
        std::shared_ptr<const Records> records;
        const QCoreServiceDatabase* cache = nullptr;
        quint64 pass = 0;
        {
            QMutexLocker lock(&m_mutex);
            // Only passed through to the signal; the worker reads the copy and never follows this
            // pointer.
            metaAttrs = m_metaAttrs;
            // Taken, so that the copy lives no longer than its build.
            records = std::move(m_copy);
            m_copy.reset();
            cache = m_cache;
            pass = m_pass;
            if (m_stop)
                return;
            // A wake-up for a list this thread already took at its start
            // (handed over before the thread ran) would build it twice.
            if (pass == built) {
                while (!m_newData && !m_stop)
                    m_condition.wait(&m_mutex);
                m_newData = false;
                continue;
            }
            built = pass;
        }

        QSharedPointer<QVector<QVector<QVariant>>> data(new QVector<QVector<QVariant>>);
        QSharedPointer<QVector<int>> dateTimeDescIndex(new QVector<int>);
        QSharedPointer<QVector<int>> cameraDescIndex(new QVector<int>);
        QVector<QStringList> cameraList;
        QSet<QString> cameraKeys;
        QSet<QString> eventList;
        // A null or empty list skips the build but is still announced, with empty results.
        if (records && !records->empty()) {
            const int n = static_cast<int>(records->size());
            data->reserve(n);
            // Channel names and texts repeat: each camera is looked up once.
            QHash<QString, QString> channelNames;
            for (const MetaAttribute& r : *records) {
                const QString deviceId = QString::fromStdString(r.deviceId);
                const QString channel = QString::number(r.channelId);
                const QString key = deviceId + QLatin1Char('_') + channel;
                // The first row of a camera adds it to the list and stores its name; later rows
                // find the name in channelNames.
                if (!cameraKeys.contains(key)) {
                    cameraKeys.insert(key);
                    cameraList.append({deviceId, channel, Tr("Deleted"), Tr("Deleted")});
                    channelNames.insert(key, ChannelName(cache, r.deviceId, r.channelId));
                }
                eventList.insert(QString::number(r.objectId));
                // The order of the columns matters: the camera sort below reads the name from
                // index 2.
                const QVector<QVariant> row{
                    QString::fromStdString(r.bookmarkId),
                    Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(r.deviceTime),
                    channelNames.value(key), r.imageUrl.empty() ? QStringLiteral("X") : QStringLiteral("O"),
                    ObjectProperties(r)};
                data->append(row);
            }
            dateTimeDescIndex->resize(n);
            // Simply 0 to n - 1, so this order runs by time only as far as the records arrive that
            // way.
            std::iota(dateTimeDescIndex->begin(), dateTimeDescIndex->end(), 0);
            *cameraDescIndex = *dateTimeDescIndex;
            const QVector<QVector<QVariant>>& rows = *data;
            // Sorts row numbers and leaves the rows in place. The test is > 0 and not >= 0 because
            // std::sort needs equal names to compare as false.
            std::sort(cameraDescIndex->begin(), cameraDescIndex->end(), [&rows](int a, int b) {
                return QString::compare(rows[a][2].toString(), rows[b][2].toString(), Qt::CaseInsensitive) > 0;
            });
        }
        // Freed before the signal and the wait, or the copy would stay in memory while the thread
        // sleeps.
        records.reset();
        CLOG_DEBUG(Corvane::LogTag::None, "Emit processCompleted");
        emit processCompleted(metaAttrs, data, dateTimeDescIndex, cameraDescIndex, cameraList, eventList, pass);

        QMutexLocker lock(&m_mutex);
        // The loop covers wake-ups without cause, and a list handed over during the build has
        // already set m_newData, so it is taken without waiting. m_stop is acted on at the top of
        // the next round.
        while (!m_newData && !m_stop)
            m_condition.wait(&m_mutex);
        m_newData = false;
    }
}
