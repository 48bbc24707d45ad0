// System libraries that a driver opens at run time, when it first starts,
// so that a run that never uses them never loads them (nor the libraries
// they pull in). A library once opened stays for the whole process.
#pragma once

#include <cstring>
#include <string>

// Opens `file`; null, with `why` saying so in the program's words (`what`
// names the library for the user, e.g. "the PNG library"), when it cannot.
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

// Opens `file` the first time it is asked for and fills `calls` through
// `find` (FindCall for each call); every later call gives the same answer:
// the calls, or null with `why` the words of the first failure. One library
// a type of `Calls`.
template <typename Calls>
const Calls* LoadLibraryOnce(const char* file, const char* what, bool (*find)(void*, Calls&, std::string&),
                             std::string& why) {
  static Calls calls;
  static std::string failure;
  static bool tried = false, loaded = false;
  if (!tried) {
    tried = true;
    if (void* library = OpenLibrary(file, what, failure)) {
      std::string missing;
      loaded = find(library, calls, missing);
      if (!loaded) failure = std::string(what) + " " + file + " lacks " + missing;
    }
  }
  if (!loaded) why = failure;
  return loaded ? &calls : nullptr;
}
