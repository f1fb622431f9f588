#pragma once

#include <QLibrary>

// A function of a library loaded at run time.
namespace LibraryFunction {

// Sets function to the library's symbol of that name; false when the library has none.
template <class Function> bool resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace LibraryFunction
