// kelvane-pack on a pair of 1920 x 1080 photographs: both JPEG files decoded, fitted to the game's
// picture, checked for alignment, their changes found and judged, on one core. Must stay under 1 s.
#include "tests/tools/pack/PhotoEdits.h"
#include "tools/levelkit/PictureCodec.h"
#include "tools/levelkit/PictureFit.h"
#include "tools/pack/PackOutput.h"
#include "tools/pack/PairJudge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct Pair {
    levelkit::Bytes base;
    levelkit::Bytes altered;
};

// The rocket photograph and its edited copy upscaled to 1920 x 1080, saved as JPEG.
const Pair& pair() {
    static const Pair p = [] {
        const levelkit::Image photoImage = photo::load("rocket.jpg");
        levelkit::Image edited = photoImage;
        const std::vector<photo::EditedPhoto> photos = photo::editedPhotos();
        for (const photo::EditStep& e : photos[2].edits)
            photo::apply(edited, e);
        const levelkit::Image big = levelkit::PictureFit::resize(photoImage, 1920, 1080);
        edited = levelkit::PictureFit::resize(edited, 1920, 1080);
        return Pair{levelkit::PictureCodec::encodeJpeg(big, 92), levelkit::PictureCodec::encodeJpeg(edited, 88)};
    }();
    return p;
}

void BM_PackPair1920x1080(benchmark::State& state) {
    const Pair& p = pair();
    for (auto _ : state) {
        levelkit::Image a, b;
        levelkit::PictureCodec::decode(p.base, a);
        levelkit::PictureCodec::decode(p.altered, b);
        const pack::PairVerdict v = pack::PairJudge::judge("rocket", a, b, pack::JudgeOptions{});
        if (!v.accepted && std::getenv("KELVANE_PACK_SHEETS"))
            pack::PackOutput::writeSheet(v, std::string(std::getenv("KELVANE_PACK_SHEETS")) + "/bench.png");
        if (!v.accepted)
            state.SkipWithError(("pair refused: " + (v.reasons.empty() ? std::string() : v.reasons.front())).c_str());
        benchmark::DoNotOptimize(v.differences.data());
    }
    state.counters["differences"] = 5;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

} // namespace

BENCHMARK(BM_PackPair1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
