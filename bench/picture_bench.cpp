// The time to draw one whole picture into the in-memory 640 x 480 screen,
// for each menu choice. Each iteration starts a fresh screen, untimed, so
// that the drawing log does not grow from one picture to the next.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/whole_picture.h"

namespace {

void BM_WholePicture(benchmark::State& state, const PictureCase& c) {
  for (auto _ : state) {
    if (!StartPicture(640, 480)) {
      state.SkipWithError("the in-memory screen did not start");
      break;
    }
    const auto begin = std::chrono::steady_clock::now();
    DrawWholePicture(c);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    EndPicture();
  }
}

BENCHMARK_CAPTURE(BM_WholePicture, Isometric, PictureCases[0])->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholePicture, Cavalier, PictureCases[1])->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholePicture, Cabinet, PictureCases[2])->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholePicture, Central, PictureCases[3])->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
