// The window benchmark's yardsticks: the least an SDL2 program showing such
// a screen does, with an audio device held open at the sound card's rate
// (16393 Hz, 8-bit unsigned mono), in a window of the given size, at 70 Hz.
//
//   bare-window picture W H [SECONDS]   a 320 x 200 page of palette indexes
//       looked up through a 256-entry table of colours (rebuilt every
//       frame, as the breathing menu changes its palette every frame)
//       straight into a locked streaming texture, scaled to the window and
//       presented
//   bare-window clear W H [SECONDS]     the window cleared and presented,
//       nothing more (what a screen that does not change needs at most)
//
// Says on standard error when the first frame was presented.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "picture") != 0 && std::strcmp(argv[1], "clear") != 0)) {
    std::fprintf(stderr, "usage: %s picture|clear WIDTH HEIGHT [SECONDS]\n", argv[0]);
    return 2;
  }
  const bool picture = std::strcmp(argv[1], "picture") == 0;
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 20;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "bare-window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec want{};
  want.freq = 16393;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 512;
  want.callback = [](void*, Uint8* stream, int len) { SDL_memset(stream, 0x80, size_t(len)); };
  SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (audio) SDL_PauseAudioDevice(audio, 0);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer && picture
          ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200)
          : nullptr;
  if (!window || !renderer || (picture && !texture)) {
    std::fprintf(stderr, "bare-window: %s\n", SDL_GetError());
    return 1;
  }
  static uint8_t page[320 * 200];
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[y * 320 + x] = uint8_t((x + y) & 0xFF);
  uint32_t colours[256];
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::nanoseconds(14268443);  // 70.086 Hz
  auto start = Clock::now();
  auto due = start;
  bool said = false;
  for (long n = 0;; ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    if (picture) {
      for (uint32_t i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | i << 16 | uint32_t((i + n) & 0xFF) << 8 | (255 - i);
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < 200; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
          const uint8_t* in = page + y * 320;
          for (int x = 0; x < 320; ++x) row[x] = colours[in[x]];
        }
        SDL_UnlockTexture(texture);
      }
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    } else {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
    }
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
