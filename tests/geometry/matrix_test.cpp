// The dense matrix: decomposition, solving, inverse, determinant, powers, both products and
// the text form, each number against a hand-verified value or a closed form.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "geometry/matrix.h"

namespace {

using Odlumex::Math::Matrix;
using Odlumex::Math::MException;

// The column count comes from the first row, so the list needs at least one row. A shorter later
// row leaves its remaining elements as the constructor set them.
Matrix M(std::initializer_list<std::initializer_list<float>> rows) {
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (float v : row) m(i, j++) = v;
        ++i;
    }
    return m;
}

// Compares with float equality, not a tolerance, so expected values must be exactly representable
// or computed the same way. A size mismatch returns from this helper before any element is
// indexed, but the calling test goes on.
void ExpectExactly(const Matrix& actual, const Matrix& expected) {
    ASSERT_EQ(actual.rows, expected.rows);
    ASSERT_EQ(actual.cols, expected.cols);
    for (int i = 0; i < actual.rows; ++i)
        for (int j = 0; j < actual.cols; ++j)
            EXPECT_EQ(actual(i, j), expected(i, j)) << "at (" << i << ", " << j << ")";
}

// Turns a raise into its text so that a test can compare the whole message. Exceptions of other
// types pass through to the test runner, and a call that returns normally shows up as a mismatch
// with the fallback text.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const MException& e) {
        return e.what();
    }
    return "(no raise)";
}

TEST(MatrixDecomposition, ThreeByThreeFactorsExactly) {
    Matrix a = M({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
    // Column 0 has its largest magnitude, 4, in row 1, so rows 0 and 1 swap. The factors 0.5 and
    // -0.5 leave (4, 1) and (4, 2) below, and eliminating with factor 1 gives the last pivot 2 - 1
    // = 1.
    a.MakeLU();
    ExpectExactly(*a.L, M({{1, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 1}}));
    ExpectExactly(*a.U, M({{4, -6, 0}, {0, 4, 1}, {0, 0, 1}}));
    // pi = (1, 0, 2): the tie of column 1 keeps row 1.
    const Matrix p = a.GetP();
    ExpectExactly(p, M({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}));
    // L times U gives the rows in pivoted order, (4, -6, 0), (2, 1, 1), (-2, 7, 2). P multiplied
    // from the left puts them back, so the identity checked is P L U = A, not P A = L U.
    ExpectExactly(p * *a.L * *a.U, M({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}));
    // The pivots multiply to 4 * 4 * 1 = 16, and the single row swap turns the sign.
    EXPECT_EQ(a.Det(), -16.0f);
    // By hand: 2 + 1 + 2 = 5, 4 - 6 = -2 and -2 + 7 + 4 = 9.
    ExpectExactly(a.SolveWith(M({{5}, {-2}, {9}})), M({{1}, {1}, {2}}));
    // The determinant is a power of two, so each element is a multiple of 1/16 and exact
    // comparison is possible.
    ExpectExactly(a.Invert(), M({{0.75f, -0.3125f, -0.375f}, {0.5f, -0.375f, -0.25f}, {-1, 1, 1}}));
}

TEST(MatrixDecomposition, PivotTiesAndDeterminants) {
    struct Case {
        const char* name;
        Matrix m;
        float det;
        Matrix p;
    };
    // The last case pins rounding. The factor 1/3 rounds up as a float, so the second pivot 2 -
    // 4/3 comes out slightly small and 3 times it falls one float short of 2. A different order of
    // operations in the elimination could change this result.
    const Case cases[] = {
        {"tie keeps the upper row", M({{1, 2}, {1, 3}}), 1.0f, M({{1, 0}, {0, 1}})},
        {"larger lower row swaps", M({{1, 2}, {-2, 3}}), 7.0f, M({{0, 1}, {1, 0}})},
        {"swap matrix", M({{0, 1}, {1, 0}}), -1.0f, M({{0, 1}, {1, 0}})},
        {"identity", Matrix::IdentityMatrix(3, 3), 1.0f, Matrix::IdentityMatrix(3, 3)},
        {"only the last pivot zero", M({{2, 4}, {1, 2}}), 0.0f, M({{1, 0}, {0, 1}})},
        {"one by one zero", M({{0}}), 0.0f, M({{1}})},
        {"one ulp from -2", M({{1, 2}, {3, 4}}), std::nextafter(-2.0f, 0.0f), M({{0, 1}, {1, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Det stores the factors in the matrix it is called on, so each case works on a copy of
        // the constant table entry.
        Matrix m = c.m;
        EXPECT_EQ(m.Det(), c.det);
        ExpectExactly(m.GetP(), c.p);
    }
}

TEST(MatrixDecomposition, SingularKeepsItsPartialFactors) {
    Matrix m = M({{0, 0}, {0, 1}});
    // Column 0 holds no nonzero pivot although another column is still to come, which raises. A
    // zero in the last pivot alone, as in {{2, 4}, {1, 2}}, does not raise and gives determinant
    // 0.
    EXPECT_EQ(Message([&] { m.Det(); }), "The matrix is singular!");
    ASSERT_TRUE(m.L && m.U);
    // The raise left L and U in place, so this second call finds factors, skips the decomposition
    // and multiplies a diagonal containing 0. The same call on the same matrix thus raises first
    // and returns 0 afterwards.
    EXPECT_EQ(m.Det(), 0.0f);
    // Solving on those factors meets the same zero pivot.
    EXPECT_EQ(Message([&] { m.SolveWith(M({{1}, {1}})); }), "The matrix is singular!");
    EXPECT_EQ(Message([&] { m.Invert(); }), "The matrix is singular!");
}

TEST(MatrixDecomposition, FactorsAreKeptUntilMakeLU) {
    Matrix m = M({{2, 0}, {0, 3}});
    EXPECT_EQ(m.Det(), 6.0f);
    ExpectExactly(m.SolveWith(M({{2}, {3}})), M({{1}, {1}}));
    // Writing an element does not discard the factors. Det goes on returning 2 * 3 = 6 and
    // SolveWith still divides by 3, until MakeLU is called again and the determinant becomes 2 * 5
    // = 10.
    m(1, 1) = 5;
    EXPECT_EQ(m.Det(), 6.0f);
    ExpectExactly(m.SolveWith(M({{2}, {3}})), M({{1}, {1}}));
    m.MakeLU();
    EXPECT_EQ(m.Det(), 10.0f);
    // A duplicate carries the values only.
    EXPECT_FALSE(m.Duplicate().L);
}

// With 2 on the diagonal and -1 beside it, the determinant is n + 1, here 257. Element (i, j) of
// the inverse, counted from 1, is min(i, j) * (n + 1 - max(i, j)) / (n + 1); for n = 2 element (1,
// 1) is 1 * 2 / 3.
TEST(MatrixDecomposition, Tridiagonal256HasClosedFormDeterminantAndInverse) {
    const int n = 256;
    Matrix t(n, n);
    for (int i = 0; i < n; ++i) {
        t(i, i) = 2;
        if (i > 0) t(i, i - 1) = -1;
        if (i + 1 < n) t(i, i + 1) = -1;
    }
    EXPECT_NEAR(t.Det(), float(n + 1), 1e-4 * (n + 1));
    const Matrix inv = t.Invert();
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double expected =
                double(std::min(i, j)) * double(n + 1 - std::max(i, j)) / double(n + 1);
            // The tolerance is relative, which works because every expected element is positive;
            // the smallest, in the corners, is 1/257.
            ASSERT_NEAR(inv(i - 1, j - 1), expected, 1e-4 * expected) << i << ", " << j;
        }
    }
}

// The rows of this cosine matrix are orthonormal, so its inverse equals its transpose and its
// determinant has magnitude 1. That gives a dense 256 by 256 reference without a second solver.
TEST(MatrixDecomposition, OrthonormalDctInvertsToItsTranspose) {
    const int n = 256;
    Matrix c(n, n);
    for (int k = 0; k < n; ++k) {
        // Row 0 is constant and needs the smaller scale 1/n under the root to have length 1; the
        // other rows need 2/n.
        const double scale = std::sqrt((k == 0 ? 1.0 : 2.0) / n);
        for (int j = 0; j < n; ++j)
            c(k, j) = float(scale * std::cos(std::numbers::pi * (j + 0.5) * k / n));
    }
    const Matrix inv = c.Invert();
    const Matrix t = Matrix::Transpose(c);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) ASSERT_NEAR(inv(i, j), t(i, j), 1e-5) << i << ", " << j;
    EXPECT_NEAR(std::fabs(c.Det()), 1.0f, 1e-4);
    const Matrix p = c.GetP();
    // A zero on P's diagonal marks a row that pivoting moved. Requiring more than half of them
    // shows that the input really exercises the row exchanges.
    int swapped = 0;
    for (int j = 0; j < n; ++j) swapped += p(j, j) == 0.0f ? 1 : 0;
    EXPECT_GT(swapped, n / 2);
}

// Messages are compared in full, so small differences count: the two products say "dimension" and
// "dimensions", and the parse message ends with a space.
TEST(MatrixDecomposition, Errors) {
    Matrix rect(2, 3);
    Matrix square = M({{1, 2}, {3, 4}});
    EXPECT_EQ(Message([&] { rect.MakeLU(); }), "The matrix is not square!");
    EXPECT_EQ(Message([&] { rect.Det(); }), "The matrix is not square!");
    EXPECT_EQ(Message([&] { rect.Invert(); }), "The matrix is not square!");
    // The right side has the matching 2 rows, so the refusal can come from the shape of the matrix
    // alone.
    EXPECT_EQ(Message([&] { rect.SolveWith(Matrix(2, 1)); }), "The matrix is not square!");
    EXPECT_EQ(Message([&] { square.SolveWith(Matrix(3, 1)); }),
              "Wrong number of results in solution vector!");
    EXPECT_EQ(Message([&] { Matrix(2, 3) * Matrix(2, 3); }), "Wrong dimension of matrix!");
    EXPECT_EQ(Message([&] { Matrix::StupidMultiply(Matrix(2, 3), Matrix(2, 3)); }),
              "Wrong dimensions of matrix!");
    EXPECT_EQ(Message([&] { Matrix(2, 3) + Matrix(3, 2); }),
              "Matrices must have the same dimensions!");
    EXPECT_EQ(Message([&] { Matrix(2, 3) - Matrix(3, 2); }),
              "Matrices must have the same dimensions!");
    EXPECT_EQ(Message([&] { Matrix::ApplyFunc(Matrix(2, 2), Matrix(2, 3), [](float a, float b) { return a + b; }); }),
              "Dimensions of A and B don't match");
    EXPECT_EQ(Message([&] {
                  Matrix::ApplyFunc(Matrix(2, 2), Matrix(2, 2), Matrix(1, 2),
                                    [](float a, float b, float c) { return a + b + c; });
              }),
              "Dimensions of don't match");
    EXPECT_EQ(Message([&] {
                  Matrix::ApplyFunc(std::vector<Matrix>{Matrix(2, 2), Matrix(2, 1)},
                                    [](const std::vector<float>& v) { return v[0]; });
              }),
              "Wrong dimension of matrix!");
    EXPECT_EQ(Message([&] { Matrix::Parse("1 x"); }), "Wrong input format! ");
}

#ifndef NDEBUG
// Runs in builds without NDEBUG, since assert disappears otherwise. Each statement runs in a child
// process, so the failed write does not touch m here, and the empty pattern accepts any output.
TEST(MatrixDeathTest, IndexOutsideTheMatrixAsserts) {
    Matrix m(2, 3);
    EXPECT_DEATH(m(2, 0) = 1, "");
    EXPECT_DEATH(m(0, 3) = 1, "");
    EXPECT_DEATH((void)m.GetCol(-1), "");
}
#endif

TEST(MatrixPower, SquareAndMultiply) {
    const Matrix fib = M({{1, 1}, {1, 0}});
    // Powers of this matrix hold Fibonacci numbers: F(11) = 89, F(10) = 55 and F(9) = 34.
    ExpectExactly(Matrix::Power(fib, 10), M({{89, 55}, {55, 34}}));
    // A negative exponent raises the inverse {{0, 1}, {1, -1}} to the magnitude: its square is
    // {{1, -1}, {-1, 2}} and its cube {{-1, 2}, {2, -3}}.
    ExpectExactly(Matrix::Power(fib, -3), M({{-1, 2}, {2, -3}}));
    ExpectExactly(Matrix::Power(fib, -1), M({{0, 1}, {1, -1}}));
    ExpectExactly(Matrix::Power(fib, 1), fib);
    const Matrix inv = Matrix(fib).Invert();
    ExpectExactly(Matrix::Power(fib, -2), inv * inv);
    // The spare squaring after the last product overflows without touching the result.
    EXPECT_EQ(Matrix::Power(M({{2}}), 64)(0, 0), 18446744073709551616.0f);
    // The most negative exponent: its magnitude is an even 2^31.
    EXPECT_EQ(Matrix::Power(M({{-1}}), INT_MIN)(0, 0), 1.0f);
    EXPECT_EQ(Matrix::Power(M({{1}}), INT_MIN)(0, 0), 1.0f);
}

TEST(MatrixPower, NonSquareOperands) {
    // Exponent 0 yields an identity of the operand's own shape without multiplying, so a
    // non-square matrix is accepted. Exponent 2 needs a real product, where 3 columns meet 2 rows
    // and the product raises.
    ExpectExactly(Matrix::Power(Matrix(2, 3), 0), M({{1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(Message([] { Matrix::Power(Matrix(2, 3), 2); }), "Wrong dimension of matrix!");
}

// Integer entries in -3..3 keep every partial sum of both products exact.
Matrix SmallIntegers(int rows, int cols, engine::RandomSource& random) {
    Matrix m(rows, cols);
    for (float& e : m.mat) e = float(random.Range(-3, 4));
    return m;
}

TEST(MatrixProduct, IntegerProductsAreExact) {
    struct Case {
        int n, k, m;
    };
    // The shapes cover an odd side, an inner dimension of 1, three different sides and a large
    // power of two.
    const Case cases[] = {{40, 40, 40}, {31, 31, 31}, {33, 1, 33}, {100, 70, 130}, {512, 512, 512}};
    engine::RandomSource random(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.k) + " x " + std::to_string(c.m));
        const Matrix a = SmallIntegers(c.n, c.k, random);
        const Matrix b = SmallIntegers(c.k, c.m, random);
        Matrix expected(c.n, c.m);
        for (int i = 0; i < c.n; ++i) {
            for (int j = 0; j < c.m; ++j) {
                // Sums are collected as integers. With entries up to 3 in magnitude the largest
                // possible is 512 * 9 = 4608, far below 2^24, so the conversion to float loses
                // nothing.
                std::int64_t s = 0;
                for (int k = 0; k < c.k; ++k)
                    s += std::int64_t(a(i, k)) * std::int64_t(b(k, j));
                expected(i, j) = float(s);
            }
        }
        ExpectExactly(a * b, expected);
        ExpectExactly(Matrix::StupidMultiply(a, b), expected);
    }
}

Matrix Uniform(int rows, int cols, engine::RandomSource& random) {
    Matrix m(rows, cols);
    for (float& e : m.mat) e = random.Range(-1.0f, 1.0f);
    return m;
}

// Checks each element against the standard bound for a float dot product of n terms: gamma = n u /
// (1 - n u) times the sum of the absolute products, with u = 2^-24. For n = 200, gamma is about
// 1.2e-5.
TEST(MatrixProduct, DirectWithinTheFloatErrorBound) {
    engine::RandomSource random(12345);
    for (int n : {31, 200}) {
        const Matrix a = Uniform(n, n, random);
        const Matrix b = Uniform(n, n, random);
        const Matrix c = Matrix::StupidMultiply(a, b);
        const double u = std::ldexp(1.0, -24);
        const double gamma = n * u / (1 - n * u);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                double exact = 0, bound = 0;
                for (int k = 0; k < n; ++k) {
                    // The product of two floats fits a double exactly, so the reference rounds in
                    // its additions alone, far below the float error being measured.
                    exact += double(a(i, k)) * double(b(k, j));
                    bound += std::fabs(double(a(i, k)) * double(b(k, j)));
                }
                ASSERT_LE(std::fabs(c(i, j) - exact), gamma * bound) << i << ", " << j;
            }
        }
    }
}

// The error is taken over the whole matrix, as the root of summed squared differences over summed
// squares. A single element near zero with a large relative error therefore does not fail the
// test.
TEST(MatrixProduct, BlockedCloseToTheDoubleProductAt512) {
    engine::RandomSource random(12345);
    const int n = 512;
    const Matrix a = Uniform(n, n, random);
    const Matrix b = Uniform(n, n, random);
    const Matrix c = a * b;
    double err = 0, norm = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double exact = 0;
            for (int k = 0; k < n; ++k) exact += double(a(i, k)) * double(b(k, j));
            err += (c(i, j) - exact) * (c(i, j) - exact);
            norm += exact * exact;
        }
    }
    EXPECT_LT(std::sqrt(err / norm), 1e-5);
}

TEST(MatrixProduct, ScalarSumAndDifference) {
    const Matrix a = M({{1, 2}, {3, 4}});
    const Matrix b = M({{0.5f, -1}, {2, 0}});
    ExpectExactly(2.0f * a, M({{2, 4}, {6, 8}}));
    ExpectExactly(a + b, M({{1.5f, 1}, {5, 4}}));
    ExpectExactly(a - b, M({{0.5f, 3}, {1, 4}}));
    ExpectExactly(-a, M({{-1, -2}, {-3, -4}}));
    ExpectExactly(Matrix::Transpose(M({{1, 2, 3}})), M({{1}, {2}, {3}}));
    ExpectExactly(Matrix::IdentityMatrix(3, 2), M({{1, 0}, {0, 1}, {0, 0}}));
    Matrix c = a;
    c.SetCol(M({{7}, {8}}), 1);
    ExpectExactly(c.GetCol(1), M({{7}, {8}}));
    // The function receives one value per matrix in list order: element (0, 0) is 1 * 0.5 + 1 =
    // 1.5 and element (1, 0) is 3 * 2 + 3 = 9.
    ExpectExactly(Matrix::ApplyFunc(std::vector<Matrix>{a, b, a},
                                    [](const std::vector<float>& v) { return v[0] * v[1] + v[2]; }),
                  M({{1.5f, 0}, {9, 4}}));
}

TEST(MatrixText, ParseForms) {
    struct Case {
        const char* text;
        Matrix expected;
    };
    // Rows end at CR LF or at a bar, runs of spaces count as one, and trailing line ends are
    // dropped. The first row fixes the column count and a shorter row is filled with zeros. A
    // comma is skipped, not read as a decimal point, so "1,5" becomes 15.
    const Case cases[] = {
        {"1 2\r\n3 4", M({{1, 2}, {3, 4}})},
        {"1  2 \r\n 3   4\r\n\r\n", M({{1, 2}, {3, 4}})},
        {"1|2", M({{1}, {2}})},
        {"1 2 3\r\n4", M({{1, 2, 3}, {4, 0, 0}})},
        {"1,5 -2.5e1", M({{15, -25}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectExactly(Matrix::Parse(c.text), c.expected);
    }
}

TEST(MatrixText, ParseRefusals) {
    // Spaces at the very start or end of the text are refused although they pass around an inner
    // line end. Also refused are a bare line feed, a value beyond float range, a row longer than
    // the first, a blank row between others and text without numbers.
    for (const char* text : {"1 x", " 1 2", "1 2 ", "1 2\n3 4", "1.5e40", "1\r\n2 3", "", "\r\n",
                             "|", "1\r\n\r\n2"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Message([&] { Matrix::Parse(text); }), "Wrong input format! ");
    }
}

TEST(MatrixText, ToStringFormatsTheFloat) {
    // Elements are padded to five characters with two decimals and followed by a space; each row
    // ends in CR LF.
    EXPECT_EQ(M({{1, -2.5f}}).ToString(), " 1.00 -2.50 \r\n");
    // The float nearest 2.675 lies slightly below it, so rounding its exact value would give 2.67.
    // The result 2.68 comes from rounding its short decimal form; a value that rounds to zero
    // loses its minus sign.
    EXPECT_EQ(M({{2.675f}, {-0.001f}}).ToString(), " 2.68 \r\n 0.00 \r\n");
    // Seven significant digits are kept before the decimals are laid out, hence 123456.8 and then
    // a filled zero. Wider values overrun the padding.
    EXPECT_EQ(M({{123456.789f}}).ToString(), "123456.80 \r\n");
}

TEST(MatrixRandom, ElementsInTheDispersion) {
    engine::Random::InitState(12345);
    const Matrix m = Matrix::RandomMatrix(3, 4, 2.5f);
    // Reseeding replays the same draws, so the loop must visit elements row by row as the matrix
    // was filled. A draw of 0.75 maps to (1.5 - 1) * 2.5 = 1.25.
    engine::Random::InitState(12345);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m(i, j), (2 * engine::Random::value() - 1) * 2.5f);
}

}  // namespace
