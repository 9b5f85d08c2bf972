#include "Support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <objbase.h>
#include <sddl.h>

#include "Platform/Errors.h"
#include "Platform/Libraries.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = path + L"\\" + name;
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

} // namespace

ScratchDirectory::ScratchDirectory()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    FPrevious = previous;
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
        FPath = std::wstring(temp) + L"zamblo-test-" + std::to_wstring(n);
        if (CreateDirectoryW(FPath.c_str(), nullptr))
            break;
    }
    SetCurrentDirectoryW(FPath.c_str());
}

ScratchDirectory::~ScratchDirectory()
{
    SetCurrentDirectoryW(FPrevious.c_str());
    RemoveTree(FPath);
}

std::wstring ScratchDirectory::Subdirectory(const std::wstring& name) const
{
    const std::wstring path = FPath + L"\\" + name;
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring BesideTests(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    const std::wstring file(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return file.substr(0, file.find_last_of(L"\\/") + 1) + name;
}

std::wstring EnvironmentVariable(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return length && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

std::wstring LogFailureMessage(DWORD reason, bool lineLeft)
{
    wchar_t folder[MAX_PATH * 2];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, folder);
    std::wstring path(folder, length);
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return L"Не удалось записать в журнал «" + path + L"zamblo.log»: " + SystemErrorText(reason) +
           (lineLeft ? L" Строка могла остаться в файле, возможно не целиком." : L"");
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::wstring FolderWhereNothingCanBeCreated(const std::wstring& parent)
{
    // Wine keeps no access lists: there, Linux's /proc as Wine shows it.
    if (UnderWine())
        return L"Z:\\proc";
    // On Windows, a folder whose access list denies everyone to add a file or a folder to it,
    // and allows all else (so that it can be removed again).
    const std::wstring folder = parent + L"\\no-entry";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(D;OICI;0x6;;;WD)(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        CreateDirectoryW(folder.c_str(), &attributes);
        LocalFree(descriptor);
    }
    return folder;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024];
    return std::wstring(text, static_cast<size_t>(GetWindowTextW(window, text, 1024)));
}

std::deque<std::function<void()>> Steps;

void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (Steps.empty())
        return;
    auto step = std::move(Steps.front());
    Steps.pop_front();
    if (!Steps.empty())
        SetTimer(nullptr, 0, 0, RunStep);
    step();
}

bool ProcessMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        Application.ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

TApartment ThreadApartment()
{
    // Entering the multithreaded apartment tells: a thread of a single-threaded one cannot.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (result == RPC_E_CHANGED_MODE)
        return TApartment::SingleThreaded;
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_OK ? TApartment::None : TApartment::MultiThreaded;
}

void WindowTest::SetUp()
{
    Scratch.emplace();
    Hooks::Reset();
    Hooks::ResetLibraries();
    Hooks::TickCount64 = [this] { return Ticks; };
    Clock = MakeTime(2026, 12, 15, 14, 5, 33);
    Hooks::Now = [this] { return Clock; };
    Hooks::FormatLocale = L"ru-RU";
    Hooks::ShellExecuteEx = [](SHELLEXECUTEINFOW&) { return TRUE; };
    Application.OnException = [this](const std::wstring& text) { Errors.push_back(text); };

    // As the program starts: both forms, then the main form shown.
    Application.Initialize();
    Application.CreateForm(Form1);
    Application.CreateForm(AboutForm);
    Application.MainForm()->Show();
    Application.ProcessMessages();
}

void WindowTest::TearDown()
{
    Steps.clear();
    Application.ProcessMessages();
    Application.Terminate();
    Application.OnException = nullptr;
    Form1 = nullptr;
    AboutForm = nullptr;
    Hooks::Reset();
    Hooks::ResetLibraries();
    Scratch.reset();
}

void WindowTest::FireTick() { SendMessageW(Form1->Handle(), WM_TIMER, Form1->Ticker1.TimerId(), 0); }

void WindowTest::Click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

bool WindowTest::IsTopmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

std::string WindowTest::LogLine(const std::string& message) const
{
    // ru-RU's short date and long time: dd.MM.yyyy H:mm:ss.
    char when[32];
    std::snprintf(when, sizeof when, "%02u.%02u.%04u %u:%02u:%02u", Clock.wDay, Clock.wMonth, Clock.wYear, Clock.wHour,
                  Clock.wMinute, Clock.wSecond);
    return when + (": " + message) + "\r\n";
}
