// SDL2, opened only when its window starts: the terminal and the X11
// window never load it, nor the dozens of libraries behind it.
//
// The calls are those of <SDL.h>, reached through the table that LoadSdl
// fills; the headers give their types, nothing is linked.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

struct SdlCalls {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
  decltype(&SDL_Init) Init;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_RegisterEvents) RegisterEvents;
  decltype(&SDL_GetDisplayDPI) GetDisplayDPI;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_ShowWindow) ShowWindow;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
  decltype(&SDL_SetWindowTitle) SetWindowTitle;
  decltype(&SDL_WaitEvent) WaitEvent;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_PushEvent) PushEvent;
  decltype(&SDL_MapRGB) MapRGB;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
};

// The table, loaded on the first call and kept for the process; null, with
// the reason in `why`, when the library or one of its calls is missing.
const SdlCalls* LoadSdl(std::string& why);
