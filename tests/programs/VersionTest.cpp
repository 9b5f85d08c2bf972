// The version reader, on real modules and on broken records.
#include <cstring>

#include "Platform/Errors.h"
#include "Platform/Handles.h"
#include "Platform/Text.h"
#include "ProgramUnderTest.h"
#include "Support.h"
#include "Lib/uAppVersion.h"

namespace {

UniqueModule LoadAsData(const std::wstring& path)
{
    UniqueModule module(
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    EXPECT_NE(module, nullptr) << "cannot load " << ToUtf8(path);
    return module;
}

struct ModuleCase {
    const char* name;
    std::wstring path;
    TVersionNumbers file;
};

class VersionOfModule : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(VersionOfModule, GivesTheFileVersionInFull)
{
    UniqueModule module = LoadAsData(GetParam().path);
    ASSERT_NE(module, nullptr);
    TVersionInfo version;
    version.Load(module.get());
    const TVersionNumbers& file = version.GetFixedInfo().FileVersion;
    const TVersionNumbers& expected = GetParam().file;
    EXPECT_EQ(file.Major, expected.Major);
    EXPECT_EQ(file.Minor, expected.Minor);
    EXPECT_EQ(file.Revision, expected.Revision);
    EXPECT_EQ(file.Build, expected.Build);
}

INSTANTIATE_TEST_SUITE_P(Modules, VersionOfModule,
                         ::testing::Values(ModuleCase{"Program", ProgramUnderTest(), {1, 0, 0, 4}},
                                           ModuleCase{
                                               "PartsAboveNine", BesideTests(L"big_version.dll"), {2, 10, 300, 4000}}),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.name); });

TEST(VersionInfo, ReadsTheRestOfTheFixedPart)
{
    UniqueModule module = LoadAsData(BesideTests(L"big_version.dll"));
    TVersionInfo version;
    version.Load(module.get());
    const TVersionFixedInfo& info = version.GetFixedInfo();
    EXPECT_EQ(info.ProductVersion.Major, 65535);
    EXPECT_EQ(info.ProductVersion.Build, 3);
    EXPECT_EQ(info.FileType, 2u);
    EXPECT_EQ(info.FileOS, 0x40004u);
}

TEST(VersionInfo, AModuleWithoutARecordIsAnError)
{
    UniqueModule module = LoadAsData(BesideTests(L"no_version.dll"));
    TVersionInfo version;
    try {
        version.Load(module.get());
        ADD_FAILURE() << "loaded a record that is not there";
    } catch (const EError& e) {
        EXPECT_NE(e.Message().find(L"resource not found"), std::wstring::npos) << ToUtf8(e.Message());
    }
}

TEST(VersionInfo, AMalformedRecordInAModuleIsAnError)
{
    UniqueModule module = LoadAsData(BesideTests(L"malformed_version.dll"));
    TVersionInfo version;
    EXPECT_THROW(version.Load(module.get()), EError);
}

// Broken blocks, made from a good one.
std::vector<unsigned char> GoodBlock()
{
    UniqueModule module = LoadAsData(BesideTests(L"big_version.dll"));
    HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module.get(), found)));
    return std::vector<unsigned char>(data, data + SizeofResource(module.get(), found));
}

struct BrokenBlock {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> spoil;
};

class BrokenVersionBlock : public ::testing::TestWithParam<BrokenBlock> {};

TEST_P(BrokenVersionBlock, IsRejected)
{
    std::vector<unsigned char> block = GoodBlock();
    {
        TVersionResource good;
        good.Decode(block);
        ASSERT_EQ(good.FixedInfo().FileVersion.Minor, 10) << "the good block itself must read";
    }
    GetParam().spoil(block);
    TVersionResource resource;
    EXPECT_THROW(resource.Decode(block), EError);
    EXPECT_THROW(resource.FixedInfo(), EError) << "a block that did not decode left numbers behind";
}

// The ways a block can be broken, each spoiling a good one.
const BrokenBlock brokenBlocks[] = {
    {"Empty", [](std::vector<unsigned char>& b) { b.clear(); }},
    {"CutShort", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }},
    {"LengthBeyondTheData",
     [](std::vector<unsigned char>& b) {
         b[0] = 0xFF;
         b[1] = 0x7F;
     }},
    {"WrongKey", [](std::vector<unsigned char>& b) { b[6] = 'X'; }},
    {"WrongSignature",
     [](std::vector<unsigned char>& b) {
         // The fixed part follows the 6-byte header and the key, aligned to 4.
         const size_t at = (6 + 2 * 16 + 3) & ~size_t{3};
         b[at] ^= 0xFF;
     }},
    {"NoFixedPart",
     [](std::vector<unsigned char>& b) {
         b[2] = 0;
         b[3] = 0;
     }},
    {"KeyWithoutItsZero", [](std::vector<unsigned char>& b) { b[6 + 2 * 15] = 'X'; }},
    {"FixedPartBeyondTheLength",
     [](std::vector<unsigned char>& b) {
         // The length ends the block halfway through the fixed part.
         b[0] = 40 + 26;
         b[1] = 0;
     }},
};

INSTANTIATE_TEST_SUITE_P(Blocks, BrokenVersionBlock, ::testing::ValuesIn(brokenBlocks),
                         [](const ::testing::TestParamInfo<BrokenBlock>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
