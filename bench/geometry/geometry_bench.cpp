// The matrix: the blocked product against the direct triple loop at 256 and 512, and
// decomposition plus inverse at 256 against the same steps written over one flat array (what
// the matrix type's bookkeeping costs). Report medians:
//     geometry_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/base.h"
#include "geometry/matrix.h"

namespace {

using Odlumex::Math::Matrix;

// The seed fixes the contents: both product benchmarks multiply the same pair (seeds 1 and 2), and
// both inversions start from the same matrix (seed 3), so their times compare like with like.
Matrix Uniform(int n, int seed) {
    engine::RandomSource random(seed);
    Matrix m(n, n);
    for (float& e : m.mat) e = random.Range(-1.0f, 1.0f);
    return m;
}

void BM_BlockedProduct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = Uniform(n, 1), b = Uniform(n, 2);
    for (auto _ : state) benchmark::DoNotOptimize(a * b);
}
BENCHMARK(BM_BlockedProduct)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_DirectProduct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = Uniform(n, 1), b = Uniform(n, 2);
    for (auto _ : state) benchmark::DoNotOptimize(Matrix::StupidMultiply(a, b));
}
BENCHMARK(BM_DirectProduct)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_MatrixLUInvert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = Uniform(n, 3);
    for (auto _ : state) {
        // The copy is timed on purpose of comparison: FlatLUInvert also copies its input into u
        // within the timed call.
        Matrix m = a;
        m.MakeLU();
        benchmark::DoNotOptimize(m.Invert());
    }
}
BENCHMARK(BM_MatrixLUInvert)->Arg(256)->Unit(benchmark::kMillisecond);

// Partial pivoting, elimination and one solve per unit column, in the matrix's order.
std::vector<float> FlatLUInvert(const std::vector<float>& a, int n) {
    // Row-major index: with n = 256, row 1, column 2 is element 258.
    const auto at = [n](int r, int c) { return static_cast<std::size_t>(c + r * n); };
    std::vector<float> l(a.size(), 0.0f), u = a;
    std::vector<int> pi(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        l[at(i, i)] = 1.0f;
        // pi[i] is the input row that now stands at row i; it starts as the identity and follows
        // the row swaps below.
        pi[static_cast<std::size_t>(i)] = i;
    }
    for (int k = 0; k < n - 1; ++k) {
        // The pivot is the entry of largest magnitude in column k from the diagonal down. The
        // comparison is strict, so the upper row wins a tie.
        float p = 0.0f;
        int k0 = k;
        for (int i = k; i < n; ++i) {
            if (std::fabs(u[at(i, k)]) > p) {
                p = std::fabs(u[at(i, k)]);
                k0 = i;
            }
        }
        std::swap(pi[static_cast<std::size_t>(k)], pi[static_cast<std::size_t>(k0)]);
        // Columns before k hold the multipliers found so far, which must move with their rows. The
        // unit diagonal stays where it is.
        for (int j = 0; j < k; ++j) std::swap(l[at(k, j)], l[at(k0, j)]);
        if (k != k0)
            for (int j = 0; j < n; ++j) std::swap(u[at(k, j)], u[at(k0, j)]);
        for (int i = k + 1; i < n; ++i) {
            const float lik = u[at(i, k)] / u[at(k, k)];
            l[at(i, k)] = lik;
            // Starting at column k also cancels the entry under the pivot, up to rounding, which
            // leaves u upper triangular.
            for (int j = k; j < n; ++j) u[at(i, j)] -= lik * u[at(k, j)];
        }
    }
    std::vector<float> inv(a.size()), y(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        for (int i = 0; i < n; ++i) {
            // The factors satisfy L * U = P * A, so the right-hand side is unit column c with its
            // rows permuted. With pi = {2, 0, 1} and c = 0 it is (0, 1, 0).
            float s = pi[static_cast<std::size_t>(i)] == c ? 1.0f : 0.0f;
            for (int j = 0; j < i; ++j) s -= l[at(i, j)] * y[static_cast<std::size_t>(j)];
            y[static_cast<std::size_t>(i)] = s / l[at(i, i)];
        }
        // Runs from the last row up because x[i] depends on the entries after it, just as y[i]
        // above needed those before it. Both vectors are overwritten for the next column, so they
        // need no clearing.
        for (int i = n - 1; i >= 0; --i) {
            float s = y[static_cast<std::size_t>(i)];
            for (int j = n - 1; j > i; --j) s -= u[at(i, j)] * x[static_cast<std::size_t>(j)];
            x[static_cast<std::size_t>(i)] = s / u[at(i, i)];
        }
        for (int r = 0; r < n; ++r) inv[at(r, c)] = x[static_cast<std::size_t>(r)];
    }
    return inv;
}

void BM_FlatLUInvert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = Uniform(n, 3);
    for (auto _ : state) benchmark::DoNotOptimize(FlatLUInvert(a.mat, n));
}
BENCHMARK(BM_FlatLUInvert)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
