// The bench's arithmetic: what its intervals hold and what its verdicts say of them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Statistics.h"

namespace {

struct VerdictCase {
    const char* name;
    double low, high;
    const wchar_t* text;
};

class BenchVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Against a target of 1.05; the noise is half the interval's width.
TEST_P(BenchVerdict, FollowsTheWholeInterval)
{
    const VerdictCase& c = GetParam();
    Interval figure;
    figure.Value = (c.low + c.high) / 2;
    figure.Low = c.low;
    figure.High = c.high;
    EXPECT_EQ(VerdictText(figure, 1.05, L"%.3f"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, BenchVerdict,
    ::testing::Values(VerdictCase{"WhollyUnder", 0.98, 1.02, L"met"},
                      VerdictCase{"UpperEndAtTheTarget", 1.01, 1.05, L"met"},
                      VerdictCase{"Across", 1.00, 1.08, L"cannot tell: \u00B10.040, the noise of this machine"},
                      VerdictCase{"LowerEndAtTheTarget", 1.05, 1.09,
                                  L"cannot tell: \u00B10.020, the noise of this machine"},
                      VerdictCase{"WhollyOver", 1.06, 1.10, L"over"}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// The display's target is not against the floor: Zamblo's samples wholly over it are its
// miss only where the floor, measured the same way, is shown to meet it.
TEST(BenchVerdicts, AnOverOfTheMachinesOwnIsNotTold)
{
    Interval zamblo, floorMeets, floorMisses;
    zamblo.Value = 5.7, zamblo.Low = 3.5, zamblo.High = 7.9;
    floorMeets.Value = 0.2, floorMeets.Low = 0.0, floorMeets.High = 0.9;
    floorMisses.Value = 1.0, floorMisses.Low = 0.0, floorMisses.High = 2.2;
    EXPECT_EQ(VerdictText(zamblo, 1.0, L"%.1f", nullptr, &floorMeets), L"over");
    EXPECT_EQ(VerdictText(zamblo, 1.0, L"%.1f", nullptr, &floorMisses),
              L"cannot tell: the floor, measured so, is not shown to meet it either");
    Interval met;
    met.High = 0.4;
    EXPECT_EQ(VerdictText(met, 1.0, L"%.1f", nullptr, &floorMisses), L"met");
}

TEST(BenchVerdicts, UnderTheEmulatorAnOverSaysWhose)
{
    Interval figure;
    figure.Value = 2.5;
    figure.Low = 2.0;
    figure.High = 3.0;
    EXPECT_EQ(VerdictText(figure, 1.0, L"%+.1f", L"the emulator's own memory"),
              L"over under qemu: the emulator's own memory");
}

// Rounds measured together share the machine's swings: a program that always takes exactly
// 1.02 times the floor's time, on a machine whose speed swings by half from round to round,
// is 1.02 of the floor with no doubt at all. Resampling the two programs' rounds apart would
// put the swings into the interval.
TEST(BenchIntervals, RoundsMeasuredTogetherStayTogether)
{
    const std::vector<double> floor = {0.20, 0.31, 0.18, 0.26, 0.40, 0.22, 0.29, 0.19};
    std::vector<double> zamblo;
    for (double f : floor)
        zamblo.push_back(1.02 * f);
    for (const Interval& figure : {RatioOfTotals(zamblo, floor), MedianOfRatios(zamblo, floor)}) {
        EXPECT_NEAR(figure.Value, 1.02, 1e-12);
        EXPECT_NEAR(figure.Low, 1.02, 1e-12);
        EXPECT_NEAR(figure.High, 1.02, 1e-12);
    }
    std::vector<double> heavier;
    for (double f : floor)
        heavier.push_back(f + 0.5);
    const Interval above = DifferenceOfMedians(heavier, floor);
    EXPECT_NEAR(above.Low, 0.5, 1e-12);
    EXPECT_NEAR(above.High, 0.5, 1e-12);
}

// The floor against its copy: two programs that differ only by noise. Over many simulated
// runs of eight rounds, with the machine's swings shared and each program's own noise apart,
// the interval must hold 1.00 about as often as a 95 % interval does, and must not be so wide
// that it always does.
TEST(BenchIntervals, HoldTheTruthAboutAsOftenAsTheySay)
{
    std::mt19937 random(7);
    std::lognormal_distribution<double> machine(0, 0.2), own(0, 0.04);
    int heldByTotals = 0, heldByMedians = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> floor, copy;
        for (int round = 0; round < 8; ++round) {
            const double swing = machine(random);
            floor.push_back(swing * own(random));
            copy.push_back(swing * own(random));
        }
        heldByTotals += RatioOfTotals(copy, floor).Holds(1.0);
        heldByMedians += MedianOfRatios(copy, floor).Holds(1.0);
    }
    for (int held : {heldByTotals, heldByMedians}) {
        EXPECT_GE(held, runs * 90 / 100);
        EXPECT_LE(held, runs * 995 / 1000);
    }
}

// A late display comes in bursts: a block of samples that went wrong together is resampled
// whole, so one bad second out of ten gives an interval from no late sample to two seconds'.
TEST(BenchIntervals, LateSamplesCountedByTheirBlocks)
{
    std::vector<std::vector<double>> blocks(10, std::vector<double>(100, 0.05));
    for (int i = 0; i < 20; ++i)
        blocks[3][i] = 0.2;
    const Interval late = PercentAbove(blocks, 0.116);
    EXPECT_DOUBLE_EQ(late.Value, 2.0);
    EXPECT_DOUBLE_EQ(late.Low, 0.0);
    EXPECT_GE(late.High, 4.0);
    EXPECT_DOUBLE_EQ(PercentAbove({{0.05, 0.116}, {0.1}}, 0.116).High, 0.0); // at the limit is not past it
}

// The share left out at each end is the normal's tail beyond Student's t, from the tables to
// three places, widened by sqrt(n / (n - 1)): for the rounds the bench takes, at 95 % for its
// figures and 99 % for its test of itself.
TEST(BenchIntervals, LeaveOutWhatStudentsTAsks)
{
    struct {
        size_t rounds;
        double confidence, t;
    } const tables[] = {{8, 0.95, 2.365}, {16, 0.95, 2.131}, {32, 0.95, 2.040}, {16, 0.99, 2.947}, {32, 0.99, 2.744}};
    for (const auto& c : tables) {
        const double n = static_cast<double>(c.rounds), widened = std::sqrt(n / (n - 1));
        auto tail = [](double z) { return std::erfc(z / std::sqrt(2.0)) / 2; };
        EXPECT_GT(ShareLeftOut(c.rounds, c.confidence), tail(widened * (c.t + 0.002)))
            << c.rounds << " " << c.confidence;
        EXPECT_LT(ShareLeftOut(c.rounds, c.confidence), tail(widened * (c.t - 0.002)))
            << c.rounds << " " << c.confidence;
    }
}

// Asked for more confidence, the same rounds give a wider interval around the same figure.
TEST(BenchIntervals, MoreConfidenceWider)
{
    std::mt19937 random(11);
    std::lognormal_distribution<double> noise(0, 0.05);
    std::vector<double> floor, copy;
    for (int round = 0; round < 16; ++round) {
        floor.push_back(0.09 * noise(random));
        copy.push_back(0.09 * noise(random));
    }
    const Interval usual = RatioOfTotals(copy, floor), wider = RatioOfTotals(copy, floor, 0.99);
    EXPECT_DOUBLE_EQ(wider.Value, usual.Value);
    EXPECT_LT(wider.Low, usual.Low);
    EXPECT_GT(wider.High, usual.High);
    EXPECT_GT(wider.HalfWidth(), 1.2 * usual.HalfWidth());
}

// The fewest rounds the bench takes, at 99 %: Student's t leaves out next to nothing, and the
// interval reaches to the extremes of the rounds' own ratios, no further.
TEST(BenchIntervals, FewestRoundsReachTheirExtremes)
{
    const std::vector<double> floor = {0.090, 0.085, 0.095, 0.088}, copy = {0.093, 0.083, 0.091, 0.090};
    const Interval noise = RatioOfTotals(copy, floor, 0.99);
    EXPECT_NEAR(noise.Low, 0.091 / 0.095, 1e-12);
    EXPECT_NEAR(noise.High, 0.093 / 0.090, 1e-12);
}

TEST(BenchIntervals, QuantilesLieBetweenNeighbours)
{
    EXPECT_DOUBLE_EQ(Median({3, 1, 2}), 2);
    EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(Quantile({10, 20, 30, 40, 50}, 0.25), 20);
    EXPECT_DOUBLE_EQ(Quantile({10, 20}, 0.975), 19.75);
}

} // namespace
