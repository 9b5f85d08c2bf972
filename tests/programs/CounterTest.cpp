// The elapsed time and its display text, computed from the tick counter.
#include <gtest/gtest.h>

#include "Zamblo/umain.h"

namespace {

struct ElapsedCase {
    const char* name;
    std::uint32_t startTime;
    std::uint64_t now;
    const wchar_t* text;
};

class CounterTest : public ::testing::TestWithParam<ElapsedCase> {};

// Plain arithmetic on the counter's values: no window, no clock.
TEST_P(CounterTest, DisplayTextOfElapsedTime)
{
    const ElapsedCase& c = GetParam();
    EXPECT_EQ(ElapsedText(SplitElapsed(ElapsedSince(c.startTime, c.now))), c.text);
}

constexpr std::uint64_t Boot = 5'000'000; // an arbitrary tick count at Start

INSTANTIATE_TEST_SUITE_P(
    ElapsedTimes, CounterTest,
    ::testing::Values(ElapsedCase{"Zero", Boot, Boot, L"00:00:00.0"},
                      ElapsedCase{"Ms999", Boot, Boot + 999, L"00:00:00.9"},
                      ElapsedCase{"Ms1000", Boot, Boot + 1'000, L"00:00:01.0"},
                      ElapsedCase{"TenthsAreCut", Boot, Boot + 1'099, L"00:00:01.0"}, // tenths are cut, not rounded
                      ElapsedCase{"Ms59999", Boot, Boot + 59'999, L"00:00:59.9"},
                      ElapsedCase{"Min1Sec2", Boot, Boot + 62'345, L"00:01:02.3"},
                      ElapsedCase{"OneHour", Boot, Boot + 3'600'000, L"01:00:00.0"},
                      ElapsedCase{"H1M2S3T4", Boot, Boot + 3'723'456, L"01:02:03.4"},
                      ElapsedCase{"TenHours", Boot, Boot + 36'000'000, L"10:00:00.0"},
                      ElapsedCase{"Hours123", Boot, Boot + 443'045'600, L"123:04:05.6"},
                      ElapsedCase{"Largest", 0, 4'294'967'295ULL, L"1193:02:47.2"},     // the largest time there is
                      ElapsedCase{"WrapsAt2Pow32", 0, 4'294'967'296ULL, L"00:00:00.0"}, // ...and one millisecond later
                      // The low half of the counter wraps between Start and the tick.
                      ElapsedCase{"CounterLowHalfWraps", 0xFFFFFF9Cu, 0x1'0000'0000ULL + 1'900, L"00:00:02.0"},
                      // Start after 49.7 days of uptime: only the low 32 bits are kept.
                      ElapsedCase{"StartAfter49Days", 0x0000'2710u, 0x3'0000'2710ULL + 61'000, L"00:01:01.0"}),
    [](const ::testing::TestParamInfo<ElapsedCase>& info) { return std::string(info.param.name); });

TEST(CounterFields, AreZeroBeforeAnyStart)
{
    TForm1 form;
    EXPECT_EQ(form.StartTime, 0u);
    EXPECT_EQ(form.TimeToString(), L"00:00:00.0");
}

} // namespace
