// What the executable of this build carries: a hardened GUI program for its processor (x86
// for the 32-bit product) that imports only DLLs the system itself provides, with its
// version record, manifest and icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "AllowedImports.h"
#include "Platform/Handles.h"
#include "Platform/Text.h"
#include "ProgramUnderTest.h"
#include "Support.h"
#include "Lib/uAppVersion.h"

namespace {

class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image = ReadFileBytes(ProgramUnderTest());
        ASSERT_FALSE(Image.empty()) << "zamblo.exe of this build is missing";
        Module.reset(LoadLibraryExW(ProgramUnderTest().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_NE(Module, nullptr);
    }

    template <class T> T At(size_t offset) const
    {
        T value{};
        if (offset + sizeof(T) <= Image.size())
            std::memcpy(&value, Image.data() + offset, sizeof(T));
        return value;
    }

    std::string Resource(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC found = FindResourceW(Module.get(), name, type);
        if (!found)
            return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(Module.get(), found)));
        return std::string(data, SizeofResource(Module.get(), found));
    }

    // The DLLs the executable imports from (in lower case), each with the functions it takes
    // from it by name ("#ordinal" for one taken by number), walked through the section table.
    std::map<std::string, std::vector<std::string>> Imports() const
    {
        const auto dos = At<IMAGE_DOS_HEADER>(0);
        const auto nt = At<IMAGE_NT_HEADERS>(static_cast<size_t>(dos.e_lfanew));
        const auto sections = static_cast<size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
        auto fileOffset = [&](DWORD rva) -> size_t {
            for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
                const auto s = At<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER));
                if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                    return rva - s.VirtualAddress + s.PointerToRawData;
            }
            return 0;
        };
        std::map<std::string, std::vector<std::string>> imports;
        const DWORD importRva = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        if (importRva == 0)
            return imports;
        for (size_t at = fileOffset(importRva);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto import = At<IMAGE_IMPORT_DESCRIPTOR>(at);
            if (import.Name == 0)
                break;
            std::string dll(Image.c_str() + fileOffset(import.Name));
            std::transform(dll.begin(), dll.end(), dll.begin(), [](char c) { return static_cast<char>(tolower(c)); });
            std::vector<std::string>& functions = imports[dll];
            const DWORD names = import.OriginalFirstThunk ? import.OriginalFirstThunk : import.FirstThunk;
            for (size_t thunk = fileOffset(names);; thunk += sizeof(IMAGE_THUNK_DATA)) {
                const auto entry = At<IMAGE_THUNK_DATA>(thunk).u1.AddressOfData;
                if (entry == 0)
                    break;
                if (IMAGE_SNAP_BY_ORDINAL(entry))
                    functions.push_back("#" + std::to_string(IMAGE_ORDINAL(entry)));
                else // past the hint, a WORD
                    functions.emplace_back(Image.c_str() + fileOffset(static_cast<DWORD>(entry)) + sizeof(WORD));
            }
        }
        return imports;
    }

    std::string Image;
    UniqueModule Module;
};

// What the headers of each build must say. A DLL that is not one of Windows' known DLLs
// would be looked for in the program's own folder first, so the program imports only
// those, and the common controls that its manifest binds to the system's side-by-side copy;
// everything else it loads itself from the system folder.
struct HeaderCase {
    WORD machine;
    WORD characteristics; // DLL characteristics that must be set
};

const HeaderCase Headers[] = {
    {IMAGE_FILE_MACHINE_I386, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT},
    {IMAGE_FILE_MACHINE_AMD64, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT |
                                   IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA},
};

const std::set<std::string> KnownDlls = {"advapi32.dll", "comdlg32.dll", "gdi32.dll",   "imm32.dll",
                                         "kernel32.dll", "msvcrt.dll",   "ole32.dll",   "oleaut32.dll",
                                         "psapi.dll",    "shell32.dll",  "shlwapi.dll", "user32.dll"};

TEST_F(ExecutableTest, IsAHardenedGuiProgramForItsProcessorImportingOnlyDllsTheSystemProvides)
{
    const auto dos = At<IMAGE_DOS_HEADER>(0);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    const auto nt = At<IMAGE_NT_HEADERS>(static_cast<size_t>(dos.e_lfanew));
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
#ifdef _WIN64
    const HeaderCase& expected = Headers[1];
#else
    const HeaderCase& expected = Headers[0];
#endif
    EXPECT_EQ(nt.FileHeader.Machine, expected.machine);
    EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR_MAGIC);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // Windows Vista, the oldest it runs on: an older Windows refuses it in plain words rather
    // than missing an entry point, and Vista and later treat it as a program of their own time
    // (not a legacy one with legacy frame metrics).
    EXPECT_EQ(nt.OptionalHeader.MajorOperatingSystemVersion, 6);
    EXPECT_EQ(nt.OptionalHeader.MinorOperatingSystemVersion, 0);
    EXPECT_EQ(nt.OptionalHeader.MajorSubsystemVersion, 6);
    EXPECT_EQ(nt.OptionalHeader.MinorSubsystemVersion, 0);

    // Loaded at a random address (with the relocations that takes), data never executed.
    EXPECT_EQ(nt.OptionalHeader.DllCharacteristics & expected.characteristics, expected.characteristics)
        << std::hex << nt.OptionalHeader.DllCharacteristics;
    EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_NE(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);

    const auto sections = static_cast<size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                          nt.FileHeader.SizeOfOptionalHeader;
    auto section = [&](WORD i) { return At<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER)); };
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const auto s = section(i);
        EXPECT_FALSE((s.Characteristics & IMAGE_SCN_MEM_WRITE) && (s.Characteristics & IMAGE_SCN_MEM_EXECUTE))
            << std::string(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8))
            << " is both writable and executable";
    }

    const auto imports = Imports();
    for (const auto& [dll, functions] : imports)
        EXPECT_TRUE(KnownDlls.count(dll) || dll == "comctl32.dll") << dll << " is no known DLL";
    EXPECT_TRUE(imports.count("kernel32.dll") && imports.count("user32.dll") && imports.count("comctl32.dll"));
    EXPECT_EQ(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size, 0u) << "delay-loads by name";
}

// Windows Vista, function by function: every function the executable imports is one whose
// documentation gives Vista or an older Windows (tests/programs/AllowedImports.cpp, each looked up).
// One missing from that table, or newer, would keep the program from starting on Vista.
TEST_F(ExecutableTest, ImportsOnlyFunctionsThatVistaHas)
{
    std::map<std::pair<std::string, std::string>, TOldestWindows> allowed;
    for (std::size_t i = 0; i < AllowedImportCount; ++i)
        allowed[{AllowedImports[i].dll, AllowedImports[i].function}] = AllowedImports[i].oldest;
    std::size_t count = 0;
    for (const auto& [dll, functions] : Imports())
        for (const std::string& function : functions) {
            ++count;
            const auto found = allowed.find({dll, function});
            if (found == allowed.end())
                ADD_FAILURE() << dll << "!" << function << " is not in the table of functions allowed";
            else
                EXPECT_LT(found->second, Windows7) << dll << "!" << function << " is newer than Windows Vista";
        }
    printf("%zu functions imported, every one of them Vista's\n", count);
    EXPECT_GT(count, 50u);
}

// The test programs are of the product's kind: the system treats a program by the Windows its
// header names (an older one gets older frame metrics), and the window tests must see what the
// product sees. And like the product they carry no link time, so the kit is the same bytes from
// every build of the same commit.
TEST(TestPrograms, AreOfTheProductsKind)
{
    const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.MajorOperatingSystemVersion, 6);
    EXPECT_EQ(nt->OptionalHeader.MinorOperatingSystemVersion, 0);
    EXPECT_EQ(nt->OptionalHeader.MajorSubsystemVersion, 6);
    EXPECT_EQ(nt->OptionalHeader.MinorSubsystemVersion, 0);
    EXPECT_EQ(nt->FileHeader.TimeDateStamp, 0u);
}

TEST_F(ExecutableTest, CarriesTheVersionRecord)
{
    TVersionInfo version;
    version.Load(Module.get());
    const TVersionFixedInfo& info = version.GetFixedInfo();
    EXPECT_EQ(info.FileVersion.Major, 1);
    EXPECT_EQ(info.FileVersion.Minor, 0);
    EXPECT_EQ(info.FileVersion.Revision, 0);
    EXPECT_EQ(info.FileVersion.Build, 4);
    EXPECT_EQ(info.ProductVersion.Major + info.ProductVersion.Minor + info.ProductVersion.Revision +
                  info.ProductVersion.Build,
              0);
    EXPECT_EQ(info.FileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.FileFlags, 0u);
    EXPECT_EQ(info.FileOS, 0x40004u);
    EXPECT_EQ(info.FileType, 1u);
    EXPECT_EQ(info.FileSubType, 0u);

    // The string table: the file version, the maker in three entries, six entries empty.
    std::string block = Resource(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    auto value = [&block](const std::wstring& name) -> std::wstring {
        void* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), (L"\\StringFileInfo\\040904E4\\" + name).c_str(), &text, &length))
            return L"<missing>";
        return length ? std::wstring(static_cast<const wchar_t*>(text), length - 1) : std::wstring();
    };
    EXPECT_EQ(value(L"FileVersion"), L"1.0.0.4");
    for (const wchar_t* maker : {L"CompanyName", L"LegalCopyright", L"LegalTrademarks"})
        EXPECT_FALSE(value(maker).empty() || value(maker) == L"<missing>") << ToUtf8(maker);
    for (const wchar_t* empty :
         {L"Comments", L"FileDescription", L"InternalName", L"OriginalFilename", L"ProductName", L"ProductVersion"})
        EXPECT_EQ(value(empty), L"") << ToUtf8(empty);
    void* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(translation)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(translation)[1], 0x04E4);
}

TEST_F(ExecutableTest, CarriesTheManifest)
{
    const std::string manifest = Resource(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    for (const char* item :
         {"name=\"CompanyName.ProductName.AppName\"", "version=\"1.0.0.0\"", "processorArchitecture=\"*\"",
          "<description>Your application description.</description>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\" uiAccess=\"false\"",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", ">False</dpiAware>", ">false</longPathAware>"})
        EXPECT_NE(manifest.find(item), std::string::npos) << item;
}

TEST_F(ExecutableTest, CarriesTheIconAndBothLayouts)
{
    const std::string group = Resource(L"MAINICON", RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u + 14u);
    EXPECT_EQ(static_cast<unsigned char>(group[4]), 1); // one image
    EXPECT_EQ(static_cast<unsigned char>(group[6]), 50);
    EXPECT_EQ(static_cast<unsigned char>(group[7]), 64);
    EXPECT_EQ(static_cast<unsigned char>(group[12]), 32); // bits per pixel
    // The image is kept as a PNG file of the same 50 x 64 pixels, 8 bits each for red, green,
    // blue and transparency.
    WORD id = 0;
    std::memcpy(&id, group.data() + 6 + 12, sizeof id);
    const std::string png = Resource(MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_GE(png.size(), 8u + 25u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x32\0\0\0\x40", 8)); // 50 x 64
    EXPECT_EQ(png.substr(24, 2), std::string("\x08\x06", 2));             // RGBA, 8 bits
    EXPECT_FALSE(Resource(L"TFORM1", RT_DIALOG).empty());
    EXPECT_FALSE(Resource(L"TABOUTFORM", RT_DIALOG).empty());
}

// The icon as Windows draws it from the executable: the stopwatch in its own colours, and
// what lies behind it where it is transparent.
TEST_F(ExecutableTest, TheIconDrawsTheStopwatch)
{
    const auto icon = static_cast<HICON>(LoadImageW(Module.get(), L"MAINICON", IMAGE_ICON, 50, 64, 0));
    ASSERT_NE(icon, nullptr) << "the icon cannot be read";
    const COLORREF behind = RGB(255, 0, 255);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 50, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(behind);
    RECT all{0, 0, 50, 64};
    FillRect(dc, &all, brush);
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 50, 64, 0, nullptr, DI_NORMAL));
    GdiFlush();
    auto at = [&](int x, int y) {
        const DWORD pixel = static_cast<const DWORD*>(bits)[y * 50 + x];
        return RGB(GetBValue(pixel), GetGValue(pixel), GetRValue(pixel));
    };
    const struct {
        int x, y;
        COLORREF colour;
        const char* what;
    } points[] = {{0, 0, behind, "a corner"},
                  {49, 63, behind, "the other corner"},
                  {25, 48, RGB(250, 250, 246), "the face"},
                  {25, 60, RGB(70, 78, 92), "the rim"},
                  {25, 5, RGB(70, 78, 92), "the crown"},
                  {30, 34, RGB(200, 30, 30), "the hand"}};
    for (const auto& point : points)
        EXPECT_EQ(at(point.x, point.y), point.colour) << point.what << std::hex << " at " << point.x << "," << point.y;
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyIcon(icon);
}

} // namespace
