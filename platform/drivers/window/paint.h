// Painting the framebuffer into an SDL window surface: the largest whole
// multiple of the picture that fits, centred, black around it; a surface
// smaller than the picture gets it shrunk, its aspect kept, so that a thin
// line still lights the screen pixel it passes through.
#pragma once

#include <SDL.h>

#include "platform/display/display.h"

void Paint(SDL_Surface* surface, const Framebuffer& fb);
