// Under load and over long runs: nothing is lost, torn or unbounded.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "outside/Outside.h"
#include "Platform/Handles.h"
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

// Eight copies append at once. On a busy disk a flush can take seconds, and a copy may keep the
// append lock past another's wait budget: that entry is reported and not written. Every entry
// not reported is in the log once, whole; none reported is.
TEST(LogUnderLoad, ConcurrentWritersLoseAndTearNothing)
{
    constexpr int writers = 8;
    constexpr int entries = 1000;
    ScratchDirectory folder;
    const std::wstring gun = L"zamblo-stress-" + std::to_wstring(GetCurrentProcessId());
    UniqueFileHandle start(CreateEventW(nullptr, TRUE, FALSE, gun.c_str()));
    ASSERT_NE(start, nullptr);

    std::vector<ChildProcess> processes;
    for (int id = 0; id < writers; ++id) {
        processes.emplace_back(BesideTests(L"zamblo_logwriter.exe"),
                               std::to_wstring(id) + L" " + std::to_wstring(entries) + L" " + gun, folder.Path());
        ASSERT_TRUE(processes.back().Started());
    }
    SetEvent(start.get()); // all at once
    for (auto& process : processes) {
        DWORD code = 99;
        ASSERT_TRUE(process.Exited(&code, 120000));
        EXPECT_EQ(code, 0u);
    }

    std::set<std::pair<int, int>> reported;
    const std::string lockKept = ToUtf8(LogFailureMessage(ERROR_LOCK_VIOLATION, false));
    for (int id = 0; id < writers; ++id) {
        std::istringstream reports(ReadFileBytes(L"writer-" + std::to_wstring(id) + L".failed"));
        int entry = 0;
        std::string message;
        while (reports >> entry && std::getline(reports >> std::ws, message)) {
            EXPECT_EQ(message, lockKept) << "writer " << id << " entry " << entry;
            reported.insert({id, entry});
        }
    }
    std::printf("reported, the append lock kept past the budget: %zu of %d entries\n", reported.size(),
                writers * entries);

    const std::string log = ReadFileBytes(L"zamblo.log");
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
    std::map<std::pair<int, int>, int> seen;
    const std::regex line("[^\r\n:]+ [^\r\n]+: writer (\\d) entry (\\d+)");
    size_t at = 0, lines = 0;
    while (at < log.size()) {
        const size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string text = log.substr(at, end - at);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << "torn line " << lines << ": " << text;
        ++seen[{std::stoi(match[1]), std::stoi(match[2])}];
        ++lines;
        at = end + 2;
    }
    int lost = 0, doubled = 0, reportedButWritten = 0;
    for (int id = 0; id < writers; ++id) {
        for (int entry = 0; entry < entries; ++entry) {
            const auto found = seen.find({id, entry});
            const int times = found == seen.end() ? 0 : found->second;
            if (reported.count({id, entry}))
                reportedButWritten += times > 0;
            else if (times == 0)
                ++lost;
            else
                doubled += times > 1;
        }
    }
    EXPECT_EQ(lost, 0) << "entries lost without a word";
    EXPECT_EQ(doubled, 0) << "entries written more than once";
    EXPECT_EQ(reportedButWritten, 0) << "entries reported as failed, yet in the log";
    EXPECT_EQ(lines + reported.size(), size_t{writers * entries});
}

using CarouselLongRun = WindowTest;

size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

TEST_F(CarouselLongRun, TenThousandDrawsStayEvenAndBounded)
{
    // 100 openings of 100 draws: the history starts again with each opening.
    auto drawRounds = [&](int openings) {
        for (int opening = 0; opening < openings; ++opening) {
            // Each opening starts a new history; the draws then go on with the window
            // hidden, as painting the memo 10 000 times would only measure Wine's drawing.
            AboutForm->Show();
            AboutForm->Hide();
            for (int draw = 1; draw < 100; ++draw) {
                AboutForm->NextBtnClick(&AboutForm->NextBtn);
                const auto [least, most] = std::minmax_element(ShowCounters.begin(), ShowCounters.end());
                ASSERT_LE(*most - *least, 1) << "after draw " << opening * 100 + draw;
            }
            ASSERT_EQ(History.size(), 100u);
        }
    };
    drawRounds(50);
    const size_t before = PrivateBytes();
    drawRounds(50);
    const size_t after = PrivateBytes();
    int total = 0;
    for (int shows : ShowCounters)
        total += shows;
    EXPECT_EQ(total, 10'000);
    // 10 000 = 294 full rounds of 34 and 4 more: every maxim shown 294 or 295 times.
    EXPECT_EQ(std::count(ShowCounters.begin(), ShowCounters.end(), 295), 4);
    EXPECT_LT(after, before + 1024 * 1024) << "memory grew with the draws";
}

} // namespace
