/*
 * Wraps the dynamic loader, wording a failed open for the user.
 */
#include "platform/display/library.h"

#include <dlfcn.h>

void* OpenLibrary(const char* file, const char* what, std::string& why) {
  void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // Kept in a variable because reading dlerror clears its message.
    const char* error = ::dlerror();
    why = std::string(what) + " " + file + " could not be loaded (" + (error ? error : "not found") + ")";
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return ::dlsym(library, name); }
