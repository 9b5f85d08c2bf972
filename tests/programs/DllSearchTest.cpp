// A DLL planted beside the program never loads once the program has started: its start-up
// routine restricts the search to the system folder, and the libraries it loads itself when it
// needs them come from there, also on a Windows without the means to restrict the search. Each
// case runs in a process of its own, as the restriction cannot be taken back.
#include <windows.h>

#include <gtest/gtest.h>

#include "outside/Outside.h"
#include "Support.h"

namespace {

// What zamblo_dllprobe.exe reports.
enum Loaded : DWORD { ThePlantedCopy = 1, TheSystemCopy = 2, Nothing = 3 };

struct PlantedCase {
    const char* name;
    const wchar_t* planted;   // the planted file's name, loaded by that bare name
    const wchar_t* overrides; // Wine's load order for it: a name Windows takes from the program's folder first
    Loaded beforeStartUp;
    Loaded afterStartUp;
};

class PlantedDll : public ::testing::TestWithParam<PlantedCase> {};

// The probe, its planted neighbour and a run of it (zamblo_dllprobe.exe's MODE), in a folder of
// their own.
Loaded RunProbe(const PlantedCase& c, const wchar_t* mode)
{
    ScratchDirectory folder;
    const std::wstring probe = folder.Path() + L"\\zamblo_dllprobe.exe";
    EXPECT_TRUE(CopyFileW(BesideTests(L"zamblo_dllprobe.exe").c_str(), probe.c_str(), FALSE));
    // Any DLL does as the planted one: this one carries nothing but resources.
    EXPECT_TRUE(CopyFileW(BesideTests(L"no_version.dll").c_str(), (folder.Path() + L"\\" + c.planted).c_str(), FALSE));

    wchar_t previous[1024] = L"";
    const bool wasSet = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", previous, 1024) > 0;
    std::wstring overrides = previous;
    if (c.overrides)
        overrides += std::wstring(overrides.empty() ? L"" : L";") + c.overrides;
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides.c_str());
    ChildProcess process(probe, std::wstring(c.planted) + L" " + mode, folder.Path());
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", wasSet ? previous : nullptr);

    DWORD code = 0;
    EXPECT_TRUE(process.Started());
    EXPECT_TRUE(process.Exited(&code, 30000));
    return static_cast<Loaded>(code);
}

TEST_P(PlantedDll, LoadsBeforeStartUpAndNeverAfter)
{
    EXPECT_EQ(RunProbe(GetParam(), L""), GetParam().beforeStartUp) << "the load found the planted copy before";
    EXPECT_EQ(RunProbe(GetParam(), L"started"), GetParam().afterStartUp);
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedDll,
                         ::testing::Values(
                             // A name the system does not have: after start-up nothing is found.
                             PlantedCase{"OfItsOwn", L"zamblo_planted.dll", nullptr, ThePlantedCopy, Nothing},
                             // A system DLL that is not one of the known DLLs, as theme drawing loads it: after
                             // start-up the system's own copy comes.
                             PlantedCase{"OfTheSystem", L"msimg32.dll", L"msimg32=n,b", ThePlantedCopy, TheSystemCopy}),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) {
                             return std::string(info.param.name);
                         });

// The accessibility library, as the program loads it when a screen reader first asks, planted
// beside it: the system's copy comes, where the system restricts the search and where it
// cannot (by the file's full path there).
TEST(OnDemandLibrary, ComesFromTheSystemFolderOnEveryWindows)
{
    const PlantedCase oleacc{"", L"oleacc.dll", L"oleacc=n,b", TheSystemCopy, TheSystemCopy};
    ASSERT_EQ(RunProbe(oleacc, L""), ThePlantedCopy) << "a bare name does not find the planted copy: proves nothing";
    EXPECT_EQ(RunProbe(oleacc, L"on-demand"), TheSystemCopy);
    EXPECT_EQ(RunProbe(oleacc, L"on-demand-old"), TheSystemCopy) << "on Vista, or 7 without update KB2533623";
}

} // namespace
