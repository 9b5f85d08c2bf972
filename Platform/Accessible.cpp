#include "Accessible.h"

#include <oleacc.h>

#include "Com.h"
#include "Libraries.h"

namespace {

// The accessibility library, and the automation library for the strings it hands out, are
// loaded from the system folder, and only once something asks: a program started without
// a screen reader never pays for them (the automation library brings COM with it).
struct OleAcc {
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocStringLen) sysAllocStringLen = nullptr;

    OleAcc()
    {
        HMODULE library = LoadSystemLibrary(L"oleacc.dll");
        HMODULE automation = LoadSystemLibrary(L"oleaut32.dll");
        if (!library || !automation)
            return;
        createStdAccessibleObject =
            LibraryFunction<decltype(&CreateStdAccessibleObject)>(library, "CreateStdAccessibleObject");
        lresultFromObject = LibraryFunction<decltype(&LresultFromObject)>(library, "LresultFromObject");
        sysAllocStringLen = LibraryFunction<decltype(&SysAllocStringLen)>(automation, "SysAllocStringLen");
    }
    bool Loaded() const { return createStdAccessibleObject && lresultFromObject && sysAllocStringLen; }
};

const OleAcc& Libraries()
{
    static const OleAcc libraries;
    return libraries;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

HRESULT Text(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = Libraries().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Wraps the standard accessible object, answering the name and the shortcut itself. COM identity:
// every interface it hands out is its own (tear-offs for IEnumVARIANT and IOleWindow, which pass
// the calls on), so IUnknown is one pointer; never IMarshal, or COM would marshal the standard
// object instead. Ends itself in Release; no one deletes it through an interface.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class TNamedAccessible final : public IAccessible {
public:
    TNamedAccessible(IAccessible* standard, std::wstring name, std::wstring shortcut)
        : FStandard(standard), FName(std::move(name)), FShortcut(std::move(shortcut))
    {
        FStandard->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&FChildren.standard));
        FStandard->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&FWindow.standard));
    }

    // IUnknown, for every tear-off
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (iid == __uuidof(IEnumVARIANT) && FChildren.standard)
            *object = &FChildren;
        else if (iid == __uuidof(IOleWindow) && FWindow.standard)
            *object = &FWindow;
        else
            *object = nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&FReferences); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = InterlockedDecrement(&FReferences);
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return FStandard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return FStandard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return FStandard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return FStandard->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible: the two answers of our own.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return IsSelf(child) ? Text(FName, name) : FStandard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return IsSelf(child) && !FShortcut.empty() ? Text(FShortcut, shortcut)
                                                   : FStandard->get_accKeyboardShortcut(child, shortcut);
    }

    // IAccessible: the rest as the system answers it.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return FStandard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return FStandard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return FStandard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return FStandard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return FStandard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return FStandard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return FStandard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return FStandard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return FStandard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return FStandard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return FStandard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return FStandard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return FStandard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return FStandard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return FStandard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return FStandard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return FStandard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return FStandard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return FStandard->put_accValue(child, value);
    }

private:
    // A tear-off: answers IUnknown as the object does, the rest as the standard object's
    // interface of the same kind.
    // NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): a member of the object, never deleted.
    template <class Interface> struct TFace : Interface {
        explicit TFace(TNamedAccessible& object) : object(object) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** answer) override
        {
            return object.QueryInterface(iid, answer);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return object.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return object.Release(); }
        TNamedAccessible& object;
        Interface* standard = nullptr; // null where the standard object has none
    };
    // NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): as the face it is.
    struct TChildren final : TFace<IEnumVARIANT> {
        using TFace::TFace;
        HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override
        {
            return standard->Next(count, children, fetched);
        }
        HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return standard->Skip(count); }
        HRESULT STDMETHODCALLTYPE Reset() override { return standard->Reset(); }
        HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return standard->Clone(copy); }
    };
    // NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): as the face it is.
    struct TWindow final : TFace<IOleWindow> {
        using TFace::TFace;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return standard->GetWindow(window); }
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override
        {
            return standard->ContextSensitiveHelp(enter);
        }
    };

    ~TNamedAccessible()
    {
        if (FChildren.standard)
            FChildren.standard->Release();
        if (FWindow.standard)
            FWindow.standard->Release();
        FStandard->Release();
    }

    LONG FReferences = 1;
    IAccessible* FStandard;
    TChildren FChildren{*this};
    TWindow FWindow{*this};
    std::wstring FName;
    std::wstring FShortcut;
};

} // namespace

LRESULT NamedAccessibleObject(HWND control, WPARAM wParam, LPARAM objectId, const std::wstring& name,
                              const std::wstring& shortcut)
{
    if (static_cast<LONG>(objectId) != OBJID_CLIENT)
        return 0;
    // The object goes to the screen reader through COM.
    if (!WindowThreadApartment || !WindowThreadApartment->Enter())
        return 0;
    const OleAcc& oleacc = Libraries();
    if (!oleacc.Loaded())
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(oleacc.createStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard))))
        return 0;
    auto* named = new TNamedAccessible(standard, name, shortcut);
    const LRESULT result = oleacc.lresultFromObject(__uuidof(IAccessible), wParam, named);
    named->Release(); // LresultFromObject holds its own reference when it succeeds
    return result > 0 ? result : 0;
}
