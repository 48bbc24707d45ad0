// System libraries that a driver opens at run time, when it first starts,
// so that a run that never uses them never loads them (nor the libraries
// they pull in). A library once opened stays for the whole process.
#pragma once

#include <cstring>
#include <string>

// Opens `file`; null, with `why` saying so in the program's words (`what`
// names the library for the user, e.g. "the SDL2 library"), when it cannot.
void* OpenLibrary(const char* file, const char* what, std::string& why);

// The address of `name` in `library`, or null.
void* LibrarySymbol(void* library, const char* name);

// Puts the function `name` of `library` in `call`, a pointer of its type.
// False when the library lacks it; the first name missing is kept in
// `missing`.
template <typename Call>
bool FindCall(void* library, const char* name, Call& call, std::string& missing) {
  void* symbol = LibrarySymbol(library, name);
  if (!symbol) {
    if (missing.empty()) missing = name;
    return false;
  }
  static_assert(sizeof call == sizeof symbol);
  std::memcpy(&call, &symbol, sizeof call);
  return true;
}
