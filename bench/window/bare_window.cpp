// The window benchmark's yardstick: the least an SDL2 program showing such
// a screen does. A 320 x 200 picture of palette indexes, its palette
// changed every frame, converted and uploaded to a texture and presented
// at 70 Hz in a 960 x 720 window, with an audio device held open. Says on
// standard error when the first frame was presented.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "bare-window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = [](void*, Uint8* stream, int len) { SDL_memset(stream, 0, size_t(len)); };
  SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (audio) SDL_PauseAudioDevice(audio, 0);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!window || !renderer || !texture || !indexed || !rgb) {
    std::fprintf(stderr, "bare-window: %s\n", SDL_GetError());
    return 1;
  }
  auto* pixels = static_cast<Uint8*>(indexed->pixels);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * indexed->pitch + x] = Uint8((x + y) & 0xFF);
  SDL_Color colours[256];
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::nanoseconds(14268443);  // 70.086 Hz
  auto start = Clock::now();
  auto due = start;
  bool said = false;
  for (long n = 0;; ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    for (int i = 0; i < 256; ++i)
      colours[i] = SDL_Color{Uint8(i), Uint8((i + n) & 0xFF), Uint8(255 - i), 255};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 256);
    SDL_BlitSurface(indexed, nullptr, rgb, nullptr);
    SDL_UpdateTexture(texture, nullptr, rgb->pixels, rgb->pitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (!said) {
      std::fprintf(stderr, "bare-window: first frame presented\n");
      said = true;
    }
    if (Clock::now() - start >= std::chrono::seconds(seconds)) break;
    due += frame;
    std::this_thread::sleep_until(due);
  }
  if (audio) SDL_CloseAudioDevice(audio);
  SDL_Quit();
  return 0;
}
