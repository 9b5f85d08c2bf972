#pragma once
// The bench's arithmetic: figures from rounds with the interval a resampling of the rounds
// gives them, and the verdict against a target that such an interval allows.
#include <cstddef>
#include <string>
#include <vector>

// The value below which the share q of the values lies (0.5: the median), between neighbours.
double Quantile(std::vector<double> values, double q);
double Median(const std::vector<double>& values);

// How sure an interval is unless asked for more: the share of runs in which it holds the truth.
constexpr double UsualConfidence = 0.95;

// A figure and its interval.
struct Interval {
    double Value = 0;
    double Low = 0;
    double High = 0;
    double HalfWidth() const { return (High - Low) / 2; }
    bool Holds(double value) const { return Low <= value && value <= High; }
};

// Each figure compares two programs round by round: the rounds of the two with the same index
// were measured together (in the same turn, or side by side), so they are resampled together,
// and a slow minute of the machine, which falls on both, cancels in the figure. The interval
// (95 % unless asked for more) comes from resamplings of the rounds, with replacement, the same
// from run to run. A resampling of a few rounds varies less than new rounds would, so the share
// left out at each end is not 2.5 % but what Student's t for that many rounds asks (Hesterberg's
// expanded percentile interval): 0.6 % for 8 rounds, 1.9 % for 32.
//
// The median of the rounds' own ratios, for start-up: each turn's machine cancels in its ratio
// however much it differs from the next turn's, and a start that a stray burst of the machine's
// work made slow counts once, as any other.
Interval MedianOfRatios(const std::vector<double>& a, const std::vector<double>& b,
                        double confidence = UsualConfidence);
// The ratio of the totals, for CPU time, which adds up.
Interval RatioOfTotals(const std::vector<double>& a, const std::vector<double>& b, double confidence = UsualConfidence);
Interval DifferenceOfMedians(const std::vector<double>& a, const std::vector<double>& b,
                             double confidence = UsualConfidence);
// The share of all the samples that lie above the limit, in per cent; the blocks, each a
// stretch of samples taken close together (whose errors go together), are what is resampled.
Interval PercentAbove(const std::vector<std::vector<double>>& blocks, double limit);

// The share of the resampled figures left out at each end of the interval for this many rounds.
double ShareLeftOut(size_t rounds, double confidence = UsualConfidence);

enum class Verdict { Met, Over, CannotTell };

// Met when the whole interval is at or under the target, over when the whole of it is above,
// and otherwise the noise decides, so the bench cannot tell. A target that is not against the
// floor (the display's late samples) may come with the floor's own figure, measured the same
// way: where the floor is not shown to meet the target either, the machine may be what misses
// it, and an over is not told.
Verdict Judge(const Interval& figure, double target, const Interval* floors = nullptr);

// "met", "over" or "cannot tell: ±x, the noise of this machine", x in the figure's format
// (printf's, for one double), or "cannot tell: the floor, measured so, is not shown to meet it
// either"; under qemu an over says whose it is (emulatorsShare).
std::wstring VerdictText(const Interval& figure, double target, const wchar_t* format,
                         const wchar_t* emulatorsShare = nullptr, const Interval* floors = nullptr);
