/*
 * Fills a table of SDL function pointers by looking each one up by name in the opened library.
 * LoadSdl hands FindAll to LoadLibraryOnce, which is given the library's file name and the words
 * for it.
 */
#include "platform/drivers/sdl/sdl_library.h"

#include "platform/display/library.h"

namespace {

bool FindAll(void* lib, SdlCalls& s, std::string& missing) {
  bool ok = true;
// FindCall stands left of && so that it still runs after an earlier failure, while one failure
// keeps ok false to the end. Init, for example, looks up "SDL_Init" and fills s.Init.
#define PROJECTIONS_SDL_CALL(name) ok = FindCall(lib, "SDL_" #name, s.name, missing) && ok
  PROJECTIONS_SDL_CALL(SetHint);
  PROJECTIONS_SDL_CALL(SetHintWithPriority);
  PROJECTIONS_SDL_CALL(Init);
  PROJECTIONS_SDL_CALL(Quit);
  PROJECTIONS_SDL_CALL(GetError);
  PROJECTIONS_SDL_CALL(GetCurrentVideoDriver);
  PROJECTIONS_SDL_CALL(RegisterEvents);
  PROJECTIONS_SDL_CALL(GetDisplayDPI);
  PROJECTIONS_SDL_CALL(GetDisplayUsableBounds);
  PROJECTIONS_SDL_CALL(CreateWindow);
  PROJECTIONS_SDL_CALL(GetWindowSurface);
  PROJECTIONS_SDL_CALL(GetWindowWMInfo);
  PROJECTIONS_SDL_CALL(DestroyWindow);
  PROJECTIONS_SDL_CALL(ShowWindow);
  PROJECTIONS_SDL_CALL(UpdateWindowSurface);
  PROJECTIONS_SDL_CALL(SetWindowTitle);
  PROJECTIONS_SDL_CALL(WaitEvent);
  PROJECTIONS_SDL_CALL(PollEvent);
  PROJECTIONS_SDL_CALL(PushEvent);
  PROJECTIONS_SDL_CALL(MapRGB);
  PROJECTIONS_SDL_CALL(LockSurface);
  PROJECTIONS_SDL_CALL(UnlockSurface);
#undef PROJECTIONS_SDL_CALL
  return ok;
}

}  // namespace

const SdlCalls* LoadSdl(std::string& why) {
  return LoadLibraryOnce<SdlCalls>("libSDL2-2.0.so.0", "the SDL2 library", FindAll, why);
}
