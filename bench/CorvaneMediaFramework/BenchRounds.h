#pragma once
// Rounds of a benchmark that compares sides run one after the other: the
// order of the sides turns by one place each round (so that no side always
// runs first, on a cold cache, or last, as the machine's other work grows),
// and each figure is given as the median over the rounds with its spread
// (lowest and highest round). The machine's load average is printed with
// the figures: the machine may be shared.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace BenchRounds {

struct Spread
{
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
    int rounds = 0; // rounds that gave the figure
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    spread.rounds = static_cast<int>(values.size());
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    spread.low = values.front();
    spread.high = values.back();
    return spread;
}

// "0.934 (0.910-0.962, 3 rounds)", or "-" when no round gave the figure.
inline std::string Text(const Spread& spread, const char* format = "%.3f")
{
    if (spread.rounds == 0)
        return "-";
    char median[32], low[32], high[32], text[128];
    std::snprintf(median, sizeof median, format, spread.median);
    std::snprintf(low, sizeof low, format, spread.low);
    std::snprintf(high, sizeof high, format, spread.high);
    std::snprintf(text, sizeof text, "%s (%s-%s, %d round%s)", median, low, high, spread.rounds,
                  spread.rounds == 1 ? "" : "s");
    return text;
}

// The order in which `sides` sides run in round `round` (0-based): 0 1 2,
// then 1 2 0, then 2 0 1, ...
inline std::vector<int> Rotation(int sides, int round)
{
    std::vector<int> order;
    for (int i = 0; i < sides; ++i)
        order.push_back((i + round) % sides);
    return order;
}

// The first three fields of /proc/loadavg ("1.02 0.87 0.55"), empty when unreadable.
inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return std::string();
    return one + " " + five + " " + fifteen;
}

} // namespace BenchRounds
