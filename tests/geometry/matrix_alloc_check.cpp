// The blocked product allocates its result and one scratch table, nothing in the recursion.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "geometry/matrix.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(MatrixAllocation, BlockedProductAllocatesResultAndScratchTableOnly) {
    using Odlumex::Math::Matrix;
    const Matrix a = Matrix::IdentityMatrix(512, 512);
    const Matrix b = Matrix::IdentityMatrix(512, 512);
    const long before = gAllocations.load();
    const Matrix c = a * b;
    const long count = gAllocations.load() - before;
    // The result's values, the table's array and its 45 blocks (rows of sides 256 to 16).
    EXPECT_EQ(count, 1 + 1 + 45);
    EXPECT_EQ(c(511, 511), 1.0f);
}

}  // namespace
