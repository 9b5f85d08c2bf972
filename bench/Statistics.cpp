#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

namespace {

std::vector<double> Picked(const std::vector<double>& values, const std::vector<size_t>& rounds)
{
    std::vector<double> picked;
    picked.reserve(rounds.size());
    for (size_t round : rounds)
        picked.push_back(values[round]);
    return picked;
}

// The statistic of all the rounds, and its interval over resamplings of them: 4000, or more
// where that many would leave fewer than some fifty beyond each end of the interval, up to
// 100000 (the fewest rounds at 99 % would ask for billions: their ends are the extremes).
template <class Statistic> Interval Bootstrap(size_t rounds, double confidence, Statistic statistic)
{
    std::vector<size_t> all(rounds);
    std::iota(all.begin(), all.end(), size_t{0});
    Interval figure;
    figure.Value = statistic(all);
    if (rounds < 2) {
        figure.Low = figure.High = figure.Value;
        return figure;
    }
    const double leftOut = ShareLeftOut(rounds, confidence);
    std::mt19937 random(20261217);
    std::uniform_int_distribution<size_t> pick(0, rounds - 1);
    std::vector<double> resampled(static_cast<size_t>(std::clamp(50 / leftOut, 4000.0, 100000.0)));
    std::vector<size_t> drawn(rounds);
    for (double& value : resampled) {
        for (size_t& round : drawn)
            round = pick(random);
        value = statistic(drawn);
    }
    figure.Low = Quantile(resampled, leftOut);
    figure.High = Quantile(resampled, 1 - leftOut);
    return figure;
}

double Total(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// A ratio whose divisor is nought (a program that used no CPU at all) is taken as the dividend
// itself, over a thousandth of the unit, rather than an infinity that no interval can hold.
double Ratio(double a, double b) { return a / std::max(b, 1e-3); }

// The normal's tail beyond z.
double Tail(double z) { return std::erfc(z / std::sqrt(2.0)) / 2; }

} // namespace

double ShareLeftOut(size_t rounds, double confidence)
{
    // The normal's z with the share not in the interval beyond it at each end (1.96 for 95 %),
    // by Newton's steps from 2.
    const double outside = (1 - confidence) / 2;
    double z = 2;
    for (int step = 0; step < 20; ++step)
        z += (Tail(z) - outside) / (std::exp(-z * z / 2) / 2.5066282746310002);
    // Student's t for n - 1 degrees of freedom from it, by the Cornish-Fisher expansion (for
    // 95 %, within 0.003 of the tables from 5 degrees on, 0.001 from 7; for 99 %, 0.001 from
    // 15), widened by the resampling's own shortfall, sqrt(n / (n - 1)); then the normal's
    // tail beyond it.
    const double n = static_cast<double>(rounds), v = n - 1;
    const double t = z + (z * z * z + z) / (4 * v) + (5 * std::pow(z, 5) + 16 * z * z * z + 3 * z) / (96 * v * v) +
                     (3 * std::pow(z, 7) + 19 * std::pow(z, 5) + 17 * z * z * z - 15 * z) / (384 * v * v * v);
    return Tail(std::sqrt(n / v) * t);
}

Interval MedianOfRatios(const std::vector<double>& a, const std::vector<double>& b, double confidence)
{
    std::vector<double> ratios;
    for (size_t round = 0; round < std::min(a.size(), b.size()); ++round)
        ratios.push_back(Ratio(a[round], b[round]));
    return Bootstrap(ratios.size(), confidence,
                     [&](const std::vector<size_t>& rounds) { return Median(Picked(ratios, rounds)); });
}

Interval RatioOfTotals(const std::vector<double>& a, const std::vector<double>& b, double confidence)
{
    return Bootstrap(std::min(a.size(), b.size()), confidence, [&](const std::vector<size_t>& rounds) {
        return Ratio(Total(Picked(a, rounds)), Total(Picked(b, rounds)));
    });
}

Interval DifferenceOfMedians(const std::vector<double>& a, const std::vector<double>& b, double confidence)
{
    return Bootstrap(std::min(a.size(), b.size()), confidence, [&](const std::vector<size_t>& rounds) {
        return Median(Picked(a, rounds)) - Median(Picked(b, rounds));
    });
}

Interval PercentAbove(const std::vector<std::vector<double>>& blocks, double limit)
{
    std::vector<double> above, counted;
    for (const std::vector<double>& block : blocks) {
        above.push_back(
            static_cast<double>(std::count_if(block.begin(), block.end(), [&](double v) { return v > limit; })));
        counted.push_back(static_cast<double>(block.size()));
    }
    return Bootstrap(blocks.size(), UsualConfidence, [&](const std::vector<size_t>& rounds) {
        const double samples = Total(Picked(counted, rounds));
        return samples > 0 ? 100 * Total(Picked(above, rounds)) / samples : 0.0;
    });
}

Verdict Judge(const Interval& figure, double target, const Interval* floors)
{
    if (figure.High <= target)
        return Verdict::Met;
    if (figure.Low > target && (!floors || floors->High <= target))
        return Verdict::Over;
    return Verdict::CannotTell;
}

std::wstring VerdictText(const Interval& figure, double target, const wchar_t* format, const wchar_t* emulatorsShare,
                         const Interval* floors)
{
    switch (Judge(figure, target, floors)) {
    case Verdict::Met:
        return L"met";
    case Verdict::Over:
        return emulatorsShare ? std::wstring(L"over under qemu: ") + emulatorsShare : L"over";
    case Verdict::CannotTell:
        break;
    }
    if (figure.Low > target)
        return L"cannot tell: the floor, measured so, is not shown to meet it either";
    wchar_t noise[32];
    swprintf(noise, 32, format, figure.HalfWidth());
    return std::wstring(L"cannot tell: \u00B1") + noise + L", the noise of this machine";
}
