// The parts of the C++ runtime that the program replaces with smaller ones of its own. Each
// of the runtime's versions brings far more with it than the program ever uses (a linker map
// shows where the bytes go).
#include <cstdlib>
#include <new>
#include <string>

#include "Platform/Errors.h"
#include "Platform/Text.h"

// Every error is reported where it happens, so an exception that escapes everything is a bug,
// and the program ends as plainly as it can. The runtime's own handler would print the
// exception's name, demangled, to a console that a windowed program does not have.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx

// The standard containers report misuse through these. The runtime defines them all in one
// object that brings every standard exception type and a second, copy-on-write string class
// along. Here each becomes the program's own error, in the runtime's own words, which the
// standard error report shows as before.
namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { throw EError(ToUtf16(what)); }
void __throw_logic_error(const char* what) { throw EError(ToUtf16(what)); }
void __throw_out_of_range_fmt(const char* format, ...) { throw EError(ToUtf16(format)); }
void __throw_bad_function_call() { throw EError(L"bad_function_call"); }
} // namespace std

// GCC 13 and later keep the rare path of a string's replace (the new text overlapping the old)
// out of line, and leave its instances to the runtime's own string objects: the one function
// would link them whole, every member of std::string and std::wstring, about 60 KiB. Instanced
// here, it comes alone.
#if _GLIBCXX_RELEASE >= 13 && _GLIBCXX_USE_CXX11_ABI && _GLIBCXX_EXTERN_TEMPLATE > 0 && __cplusplus > 201703L
template void std::string::_M_replace_cold(char*, std::size_t, const char*, std::size_t, std::size_t);
template void std::wstring::_M_replace_cold(wchar_t*, std::size_t, const wchar_t*, std::size_t, std::size_t);
#endif
