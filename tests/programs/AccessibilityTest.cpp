// What a screen reader is told about each control, and the order it reads them in.
#include <algorithm>
#include <cwctype>

#include <objidl.h>
#include <ocidl.h>
#include <servprov.h>

#include "Platform/Text.h"
#include "ScreenReader.h"
#include "Support.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

struct Spoken {
    const char* control;
    HWND (*window)();
    const wchar_t* name;
    const wchar_t* shortcut; // nullptr: none asked of it
};

using AccessibilityTest = WindowTest;

TEST_F(AccessibilityTest, EveryControlIsNamedInWordsNotSymbolsOrMarkup)
{
    const Spoken table[] = {
        {"check box", [] { return Form1->CheckBox1.Handle(); }, L"Поверх окон", nullptr},
        {"?", [] { return Form1->Label2.Handle(); }, L"О программе (F1)", L"F1"},
        {"Start", [] { return Form1->BitBtn1.Handle(); }, L"Старт", nullptr},
        {"Stop", [] { return Form1->BitBtn2.Handle(); }, L"Стоп", nullptr},
        {"display", [] { return Form1->Label1.Handle(); }, L"00:00:00.0", nullptr},
        {"version", [] { return AboutForm->Label1.Handle(); }, L"Замбло 1.0.0.4", nullptr},
        {"credit", [] { return AboutForm->Label2.Handle(); }, L"© 2026 Zamblo Team", nullptr},
        {"first link", [] { return AboutForm->Label3.Handle(); }, L"https://ru.wikipedia.org/wiki/Секундомер", nullptr},
        {"second link", [] { return AboutForm->Label5.Handle(); }, L"https://ru.wikisource.org/wiki/Библия", nullptr},
        {"heading", [] { return AboutForm->Label4.Handle(); }, L"Мудрые мысли", nullptr},
        {"<", [] { return AboutForm->PrevBtn.Handle(); }, L"Предыдущая мысль", nullptr},
        {"memo", [] { return AboutForm->Memo1.Handle(); }, L"Мудрые мысли", nullptr},
        {">", [] { return AboutForm->NextBtn.Handle(); }, L"Следующая мысль", nullptr},
        {"OK", [] { return AboutForm->BitBtn1.Handle(); }, L"OK", nullptr},
    };
    for (const Spoken& item : table) {
        const auto [name, shortcut] = AskScreenReader(item.window());
        printf("%-12s %s%s%s\n", item.control, ToUtf8(name).c_str(), shortcut.empty() ? "" : ", ",
               ToUtf8(shortcut).c_str());
        EXPECT_EQ(name, item.name) << item.control;
        if (item.shortcut) {
            EXPECT_EQ(shortcut, item.shortcut) << item.control;
        }
        // Whatever the table says: words, never a lone symbol, nothing empty, no markup.
        EXPECT_GE(name.size(), 2u) << item.control;
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; }))
            << item.control;
        EXPECT_EQ(name.find_first_of(L"<>"), std::wstring::npos) << item.control;
    }
}

// Only controls with a name of their own take their messages first; a name given once the
// window is made is heard all the same.
TEST_F(AccessibilityTest, ANameGivenLaterIsHeardToo)
{
    ASSERT_EQ(AskScreenReader(Form1->BitBtn1).first, L"Старт");
    Form1->BitBtn1.SetAccessibleName(L"Запустить секундомер", L"Пробел");
    EXPECT_EQ(AskScreenReader(Form1->BitBtn1),
              std::make_pair(std::wstring(L"Запустить секундомер"), std::wstring(L"Пробел")));
}

// A control's object as the system hands it to a screen reader, from the control's answer.
IAccessible* ObjectOf(HWND control)
{
    const LRESULT answer = SendMessageW(control, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    IAccessible* object = nullptr;
    if (answer <= 0 || FAILED(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// The object goes to the screen reader through COM, which the window thread has from the first
// request on, as a single-threaded apartment; at exit it is taken down again.
TEST_F(AccessibilityTest, ComIsThereFromTheFirstRequestUntilExit)
{
    ASSERT_EQ(ThreadApartment(), TApartment::None) << "COM was there before anything needed it";
    IAccessible* object = ObjectOf(Form1->Label2);
    ASSERT_NE(object, nullptr);
    object->Release();
    EXPECT_EQ(ThreadApartment(), TApartment::SingleThreaded);
    Application.Terminate();
    EXPECT_EQ(ThreadApartment(), TApartment::None) << "COM left set up at exit";
}

// The named object is an object of its own: it hands out the interfaces it implements, and of
// the standard object's only those a client may ask of a control (IEnumVARIANT, IOleWindow).
TEST_F(AccessibilityTest, TheNamedObjectAnswersOnlyForWhatItIs)
{
    IAccessible* object = ObjectOf(Form1->Label2);
    ASSERT_NE(object, nullptr);
    struct Asked {
        const char* name;
        IID iid;
        bool given;
    };
    const Asked table[] = {
        {"IUnknown", __uuidof(IUnknown), true},
        {"IDispatch", __uuidof(IDispatch), true},
        {"IAccessible", __uuidof(IAccessible), true},
        {"IOleWindow", __uuidof(IOleWindow), true},
        {"IEnumVARIANT", __uuidof(IEnumVARIANT), true},
        {"IMarshal", __uuidof(IMarshal), false},
        {"IServiceProvider", __uuidof(IServiceProvider), false},
        {"IStdMarshalInfo", __uuidof(IStdMarshalInfo), false},
        {"IProvideClassInfo", __uuidof(IProvideClassInfo), false},
    };
    IUnknown* identity = nullptr;
    ASSERT_EQ(object->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity)), S_OK);
    for (const Asked& asked : table) {
        void* answer = reinterpret_cast<void*>(1);
        const HRESULT result = object->QueryInterface(asked.iid, &answer);
        printf("%-18s %s\n", asked.name, SUCCEEDED(result) ? "given" : "refused");
        EXPECT_EQ(SUCCEEDED(result), asked.given) << asked.name;
        if (SUCCEEDED(result)) {
            static_cast<IUnknown*>(answer)->Release();
        } else {
            EXPECT_EQ(result, E_NOINTERFACE) << asked.name;
            EXPECT_EQ(answer, nullptr) << asked.name;
        }
    }
    // Every interface it gives is of one object: asked from any of them, IUnknown is the same
    // pointer, and IAccessible is the named object, not the standard one behind it.
    for (const Asked& asked : table) {
        if (!asked.given)
            continue;
        IUnknown* given = nullptr;
        ASSERT_EQ(object->QueryInterface(asked.iid, reinterpret_cast<void**>(&given)), S_OK) << asked.name;
        IUnknown* again = nullptr;
        ASSERT_EQ(given->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&again)), S_OK) << asked.name;
        EXPECT_EQ(again, identity) << "IUnknown from " << asked.name << " is another object";
        again->Release();
        IAccessible* accessible = nullptr;
        ASSERT_EQ(given->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&accessible)), S_OK)
            << asked.name;
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK) << asked.name;
        EXPECT_EQ(name ? std::wstring(name, SysStringLen(name)) : L"", L"О программе (F1)")
            << "IAccessible from " << asked.name << " is unnamed";
        SysFreeString(name);
        accessible->Release();
        given->Release();
    }
    // What the standard object's interfaces do, they still do: the window, and the children.
    IOleWindow* window = nullptr;
    ASSERT_EQ(object->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&window)), S_OK);
    HWND answered = nullptr;
    EXPECT_EQ(window->GetWindow(&answered), S_OK);
    EXPECT_EQ(answered, Form1->Label2.Handle());
    window->Release();
    IEnumVARIANT* children = nullptr;
    ASSERT_EQ(object->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&children)), S_OK);
    EXPECT_EQ(children->Reset(), S_OK);
    children->Release();
    identity->Release();
    object->Release();
}

TEST_F(AccessibilityTest, WindowOrderIsReadingOrder)
{
    // Top to bottom, left to right, each heading before what it names.
    const HWND forms[] = {*Form1, *AboutForm};
    const std::vector<HWND> expected[] = {
        {Form1->CheckBox1, Form1->Label2, Form1->BitBtn1, Form1->BitBtn2, Form1->Label1},
        {AboutForm->Label1, AboutForm->Label2, AboutForm->Label3, AboutForm->Label5, AboutForm->Label4,
         AboutForm->PrevBtn, AboutForm->Memo1, AboutForm->NextBtn, AboutForm->BitBtn1},
    };
    for (size_t i = 0; i < std::size(forms); ++i) {
        std::vector<HWND> children;
        for (HWND child = GetWindow(forms[i], GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        EXPECT_EQ(children, expected[i]) << ToUtf8(WindowText(forms[i]));
    }
}

} // namespace
