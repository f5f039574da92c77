// Model work of the playback timeline, per redraw (run by hand, Release):
//
//  - the record graph rebuilt for 30 days of recording in 10,000 periods
//    under two overlapping ids, 1,920 px wide, for windows of one and of 30
//    days; beside it the floor: the same periods filled one by one into the
//    same 6-pixel image with QPainter (no merging, no overlay, no cuts);
//  - the ruler of one frame: the date labels rebuilt and the time ticks
//    updated for a one-hour window scrolled by one step, every role read;
//    beside it the same count of bare QLocale formattings.
//
// CPU time of this thread (CLOCK_THREAD_CPUTIME_ID), median of 50 runs per
// round, three rounds with the sides' order turned each round.

#include "BenchRounds.h"

#include <Locale/LocalTimeZone.h>
#include <MediaController/DateAreaModel.h>
#include <MediaController/GraphAreaModel.h>
#include <MediaController/TimeAreaModel.h>

#include <Locale/QLocaleManager.h>

#include <QColor>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using Corvane::Media::DateAreaModel;
using Corvane::Media::GraphAreaModel;
using Corvane::Media::SelectedTimeline;
using Corvane::Media::TimeAreaModel;

namespace {

constexpr qint64 kDay = 86400000;
constexpr int kRuns = 50;
constexpr int kRounds = 3;
constexpr int kWidth = 1920;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Median CPU milliseconds of `runs` calls.
double MedianMs(const std::function<void()>& work, int runs = kRuns)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = ThreadCpuMs();
        work();
        times.push_back(ThreadCpuMs() - start);
    }
    return BenchRounds::SpreadOf(times).median;
}

// 30 days from `start`: 5,000 periods per id, id 2 shifted by half a period
// so that the ids overlap everywhere; every fifth period an event.
SelectedTimeline ThirtyDays(qint64 start)
{
    SelectedTimeline timeline;
    const qint64 step = 30 * kDay / 5000;
    for (int id : {1, 2}) {
        auto& periods = timeline[id];
        for (int k = 0; k < 5000; ++k) {
            const qint64 begin = start + k * step + (id == 2 ? step / 2 : 0);
            periods.push_back({begin, begin + step * 4 / 5, k % 5 == 0 ? 16 : 1});
        }
    }
    return timeline;
}

void PaintFloor(const SelectedTimeline& timeline, qint64 start, qint64 end)
{
    QImage image(kWidth, GraphAreaModel::kGraphHeight, QImage::Format_ARGB32);
    image.fill(QColor(49, 49, 49));
    QPainter painter(&image);
    const double range = double(end - start);
    for (const auto& [id, periods] : timeline) {
        for (const auto& period : periods) {
            if (period.endTime <= start || period.startTime >= end)
                continue;
            const double x1 = period.startTime > start ? (period.startTime - start) * kWidth / range : 0;
            const double x2 = period.endTime < end ? (period.endTime - start) * kWidth / range : kWidth;
            painter.fillRect(QRect(int(x1), 0, std::max(1, int(x2 - x1)), GraphAreaModel::kGraphHeight),
                             period.type == 1 ? QColor(141, 198, 63) : QColor(255, 0, 0));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs do at their start.
    Corvane::PinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-UK"));
    const qint64 start = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const SelectedTimeline timeline = ThirtyDays(start);

    GraphAreaModel graph;
    graph.onSelectedChannelTimelineUpdated(timeline, {1, 2});
    std::printf("Timeline models, %d runs per round, %d rounds, load %s\n", kRuns, kRounds,
                BenchRounds::LoadAverage().c_str());
    for (const qint64 window : {kDay, 30 * kDay}) {
        const qint64 from = start + (window == kDay ? 10 * kDay : 0);
        std::vector<double> ours;
        std::vector<double> floor;
        for (int round = 0; round < kRounds; ++round) {
            for (int side : BenchRounds::Rotation(2, round)) {
                if (side == 0)
                    ours.push_back(MedianMs([&] { graph.refreshGraphDataList(from, from + window, kWidth, 1); }));
                else
                    floor.push_back(MedianMs([&] { PaintFloor(timeline, from, from + window); }));
            }
        }
        if (graph.graphDataCount() == 0 || graph.graphImage().width() != kWidth) {
            std::printf("graph, %lld days: no blocks drawn, no ratio\n", window / kDay);
            continue;
        }
        const auto o = BenchRounds::SpreadOf(ours);
        const auto f = BenchRounds::SpreadOf(floor);
        std::printf("graph, %2lld day(s), %d blocks: ours %s ms, QPainter floor %s ms, ratio %.2f\n",
                    window / kDay, graph.graphDataCount(), BenchRounds::Text(o).c_str(),
                    BenchRounds::Text(f).c_str(), o.median / f.median);
    }

    DateAreaModel dates;
    TimeAreaModel ticks;
    const qint64 hourStart = start + 10 * kDay + 9 * 3600000;
    ticks.refreshTimeDataList(hourStart, hourStart + 3600000, kWidth);
    qint64 offset = 0;
    int formatted = 0;
    const auto frame = [&] {
        offset += 60000 / 8; // one scroll step
        const qint64 from = hourStart + offset;
        dates.refreshDateDataList(from, from + 3600000, kWidth);
        ticks.updateTimeDataList(from, from + 3600000, kWidth);
        formatted = 0;
        for (int row = 0; row < dates.rowCount(); ++row)
            for (int role = DateAreaModel::WidthRole; role <= DateAreaModel::EndTimeRole; ++role, ++formatted)
                dates.data(dates.index(row), role);
        for (int row = 0; row < ticks.rowCount(); ++row)
            for (int role = TimeAreaModel::TimeRole; role <= TimeAreaModel::TimeTextRole; ++role, ++formatted)
                ticks.data(ticks.index(row), role);
    };
    frame();
    const int count = formatted;
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    std::vector<double> ours;
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        for (int side : BenchRounds::Rotation(2, round)) {
            if (side == 0) {
                ours.push_back(MedianMs(frame));
            } else {
                bare.push_back(MedianMs([&] {
                    QString sink;
                    for (int i = 0; i < count; ++i)
                        sink = locale.toString(QDateTime::fromMSecsSinceEpoch(hourStart + i * 60000),
                                               QStringLiteral("hh:mm"));
                }));
            }
        }
    }
    if (ticks.rowCount() == 0 || dates.rowCount() == 0) {
        std::printf("ruler: no rows, no ratio\n");
        return 1;
    }
    const auto o = BenchRounds::SpreadOf(ours);
    const auto b = BenchRounds::SpreadOf(bare);
    std::printf("ruler frame (%d labels, %d ticks, %d role reads): ours %s ms, %d bare QLocale formattings %s ms\n",
                dates.rowCount(), ticks.rowCount(), count, BenchRounds::Text(o).c_str(), count,
                BenchRounds::Text(b).c_str());
    return 0;
}
