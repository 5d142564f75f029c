// The texts the game builds every frame or every pickup: score counters, coin totals in
// the shop's pattern, timers and matrix prints.
#include <benchmark/benchmark.h>

#include "engine/base/base.h"

namespace {

void IntegerDefault(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine::ToString(value++));
}
BENCHMARK(IntegerDefault);

// The culture is looked up before the timed loop, so the lookup is not measured. The result of
// Find is dereferenced at once, so es-ES has to be a known culture.
void IntegerThousandsPattern(benchmark::State& state) {
    const engine::CultureInfo& spanish = *engine::CultureInfo::Find("es-ES");
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine::ToString(value++, "0,000", spanish));
}
BENCHMARK(IntegerThousandsPattern);

void FloatDefault(benchmark::State& state) {
    float value = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::ToString(value));
        value += 0.37f;
    }
}
BENCHMARK(FloatDefault);

// The width of 5 pads on the left: -2.50 fills it exactly, while 0.50 gets one space in front. The
// value passes zero after about 250 iterations, so a longer run covers both signs.
void CompositeAligned(benchmark::State& state) {
    double value = -2.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Format("{0,5:0.00} ", value));
        value += 0.01;
    }
}
BENCHMARK(CompositeAligned);

// The placeholders are out of argument order: the first pass gives BIG ROCKS +0 SCORE.
void CompositeScoreLine(benchmark::State& state) {
    int bonus = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Format("{1} +{0} SCORE", bonus++, "BIG ROCKS"));
    }
}
BENCHMARK(CompositeScoreLine);

void ParseFloat(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::ParseSingle(" -12.375 "));
}
BENCHMARK(ParseFloat);

// 2 / 3 has no finite decimal expansion, so the quotient must be cut to the type's precision.
void DecimalDivide(benchmark::State& state) {
    engine::Decimal a(2), b(3);
    for (auto _ : state) benchmark::DoNotOptimize(a / b);
}
BENCHMARK(DecimalDivide);

}  // namespace

BENCHMARK_MAIN();
