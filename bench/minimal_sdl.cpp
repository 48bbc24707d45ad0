// The yardstick for start-up time and memory: a minimal SDL2 program
// written the usual way, with a renderer and a streaming texture. It shows
// one white 640 x 480 frame and waits until it is closed or a key is
// pressed (SIGTERM, which SDL turns into a quit event, closes it too).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < 480; ++y) std::memset(static_cast<uint8_t*>(pixels) + y * pitch, 0xFF, 640 * 4);
    SDL_UnlockTexture(texture);
  }
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);

  SDL_Event event;
  while (SDL_WaitEvent(&event))
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) break;
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
