/*
 * Float matrices in row-major order: products, an LU decomposition with what rests on it,
 * element-wise functions, and text input and output. MakeLU leaves row-swapped factors in L, U and
 * pi, made on first need and then kept; SolveWith, Invert, Det and GetP read them. The * operator
 * goes through StrassenMultiply, which multiplies small operands directly and pads larger ones
 * with zeros to a power-of-two side, splits them into quadrants and recurses on scratch blocks.
 * Blocks are addressed column first (x, y), matrix elements row first (i, j). Failed size, format
 * and pivot checks throw MException.
 */
#include "geometry/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/base/base.h"

namespace Odlumex::Math {

namespace {

// Tied to two other places: DirectBlock's fixed case of 16, and the scratch table of
// StrassenMultiply, whose smallest blocks have side 16. Lowered to 16, the recursion would split
// once more and index cells past the table.
constexpr int kDirectBelow = 32;

[[noreturn]] void Raise(const char* message) { throw MException(message); }

// A square block of side `size` inside a row-major array of row length `stride`.
struct Block {
    // A view into storage owned by a Matrix; it must not outlive that storage.
    float* p;
    int stride;
    float* row(int r) const { return p + static_cast<std::ptrdiff_t>(r) * stride; }
    // x is the column offset and y the row offset, so at(h, 0) is the upper right quadrant.
    Block at(int x, int y) const { return {row(y) + x, stride}; }
};

// C = A x B for blocks of side s, each element summed from +0 over k ascending. The
// recursion's leaves are all of side 16; a fixed side lets the compiler keep a row of C in
// registers.
template <int S>
void DirectBlockOf(Block A, Block B, Block C) {
    for (int i = 0; i < S; ++i) {
        // The row is summed locally and stored once finished. C must still not share memory with
        // B, whose rows are read again for the next i.
        float c[S] = {};
        const float* a = A.row(i);
        for (int k = 0; k < S; ++k) {
            const float aik = a[k];
            const float* b = B.row(k);
            for (int j = 0; j < S; ++j) c[j] += aik * b[j];
        }
        float* out = C.row(i);
        for (int j = 0; j < S; ++j) out[j] = c[j];
    }
}

void DirectBlock(Block A, Block B, Block C, int s) {
    if (s == 16) return DirectBlockOf<16>(A, B, C);
    for (int i = 0; i < s; ++i) {
        float* c = C.row(i);
        for (int j = 0; j < s; ++j) c[j] = 0.0f;
        const float* a = A.row(i);
        for (int k = 0; k < s; ++k) {
            const float aik = a[k];
            const float* b = B.row(k);
            for (int j = 0; j < s; ++j) c[j] += aik * b[j];
        }
    }
}

void AplusBintoC(Block A, Block B, Block C, int size) {
    for (int i = 0; i < size; ++i) {
        const float* a = A.row(i);
        const float* b = B.row(i);
        float* c = C.row(i);
        for (int j = 0; j < size; ++j) c[j] = a[j] + b[j];
    }
}

void AminusBintoC(Block A, Block B, Block C, int size) {
    for (int i = 0; i < size; ++i) {
        const float* a = A.row(i);
        const float* b = B.row(i);
        float* c = C.row(i);
        for (int j = 0; j < size; ++j) c[j] = a[j] - b[j];
    }
}

// The padded forms read an operand as if it were extended with zeros to the blocked size:
// each target element starts at +0 and gets the terms that lie inside their source. A row
// wholly inside takes the same sums without the tests.
bool Inside(const Matrix& A, int x, int y, int size) {
    return y + size <= A.rows && x + size <= A.cols;
}

const float* RowOf(const Matrix& A, int x, int y) {
    return A.mat.data() + static_cast<std::ptrdiff_t>(y) * A.cols + x;
}

float Term(const Matrix& A, int x, int y) {
    return (y < A.rows && x < A.cols) ? *RowOf(A, x, y) : 0.0f;
}

template <class Op>
void SafeCombine(const Matrix& A, int xa, int ya, const Matrix& B, int xb, int yb, Block C,
                 int size, Op op) {
    const bool inside = Inside(A, xa, ya, size) && Inside(B, xb, yb, size);
    for (int i = 0; i < size; ++i) {
        float* c = C.row(i);
        if (inside) {
            const float* a = RowOf(A, xa, ya + i);
            const float* b = RowOf(B, xb, yb + i);
            // Adding to 0.0f turns a -0 into +0, which keeps this path equal to the padded one
            // below, where v starts at +0.
            for (int j = 0; j < size; ++j) c[j] = op(0.0f + a[j], b[j]);
            continue;
        }
        for (int j = 0; j < size; ++j) {
            float v = 0.0f;
            if (ya + i < A.rows && xa + j < A.cols) v += Term(A, xa + j, ya + i);
            // A term outside B is skipped and leaves v as it is; one outside A leaves v at 0, so a
            // difference becomes -b.
            if (yb + i < B.rows && xb + j < B.cols) v = op(v, Term(B, xb + j, yb + i));
            c[j] = v;
        }
    }
}

void SafeAplusBintoC(const Matrix& A, int xa, int ya, const Matrix& B, int xb, int yb, Block C,
                     int size) {
    SafeCombine(A, xa, ya, B, xb, yb, C, size, [](float a, float b) { return a + b; });
}

void SafeAminusBintoC(const Matrix& A, int xa, int ya, const Matrix& B, int xb, int yb, Block C,
                      int size) {
    SafeCombine(A, xa, ya, B, xb, yb, C, size, [](float a, float b) { return a - b; });
}

void SafeACopytoC(const Matrix& A, int xa, int ya, Block C, int size) {
    for (int i = 0; i < size; ++i) {
        float* c = C.row(i);
        // Tested row by row, so rows that lie fully inside A take the short path even where the
        // block runs past its last row.
        if (ya + i < A.rows && xa + size <= A.cols) {
            const float* a = RowOf(A, xa, ya + i);
            for (int j = 0; j < size; ++j) c[j] = 0.0f + a[j];
            continue;
        }
        for (int j = 0; j < size; ++j) {
            float v = 0.0f;
            if (ya + i < A.rows && xa + j < A.cols) v += Term(A, xa + j, ya + i);
            c[j] = v;
        }
    }
}

// The scratch table: row l holds nine square blocks of side `side(l)`; cells 0 and 1 take the
// operands of a product and cells 2 to 8 its seven partial products.
struct Scratch {
    std::vector<Matrix>& cells;
    Block cell(int level, int index) {
        // Level 1, index 2 is cell 11. The table is filled before the first view is taken and
        // isn't resized afterwards.
        Matrix& m = cells[static_cast<std::size_t>(level * 9 + index)];
        return {m.mat.data(), m.cols};
    }
};

// C = A x B for square blocks of the power-of-two side s. Plain quadrants are passed as views
// instead of being copied into the operand cells: the products read the same values.
void StrassenMultiplyRun(Block A, Block B, Block C, int s, int l, Scratch& f) {
    // Sides halve from a power of two of at least 16, so the recursion ends here at exactly 16.
    if (s < kDirectBelow) {
        DirectBlock(A, B, C, s);
        return;
    }
    const int h = s / 2;
    const Block A11 = A.at(0, 0), A12 = A.at(h, 0), A21 = A.at(0, h), A22 = A.at(h, h);
    const Block B11 = B.at(0, 0), B12 = B.at(h, 0), B21 = B.at(0, h), B22 = B.at(h, h);
    // Row l of the table belongs to this call and deeper calls use l + 1, so the partial products
    // survive the recursion. The operand cells can be refilled between products because each
    // product is complete when its call returns.
    const Block left = f.cell(l, 0), right = f.cell(l, 1);
    Block c[9];
    for (int i = 2; i < 9; ++i) c[i] = f.cell(l, i);

    // Seven products replace the eight of a plain block multiplication: a side of 64 comes down to
    // 49 leaf products of side 16 instead of 64.
    AplusBintoC(A11, A22, left, h);
    AplusBintoC(B11, B22, right, h);
    StrassenMultiplyRun(left, right, c[2], h, l + 1, f);
    AplusBintoC(A21, A22, left, h);
    StrassenMultiplyRun(left, B11, c[3], h, l + 1, f);
    AminusBintoC(B12, B22, right, h);
    StrassenMultiplyRun(A11, right, c[4], h, l + 1, f);
    AminusBintoC(B21, B11, right, h);
    StrassenMultiplyRun(A22, right, c[5], h, l + 1, f);
    AplusBintoC(A11, A12, left, h);
    StrassenMultiplyRun(left, B22, c[6], h, l + 1, f);
    AminusBintoC(A21, A11, left, h);
    AplusBintoC(B11, B12, right, h);
    StrassenMultiplyRun(left, right, c[7], h, l + 1, f);
    AminusBintoC(A12, A22, left, h);
    AplusBintoC(B21, B22, right, h);
    StrassenMultiplyRun(left, right, c[8], h, l + 1, f);

    // With 1 x 1 quadrants 1, 2, 3, 4 and 5, 6, 7, 8 the products c[2] to c[8] are 65, 35, -2, 8,
    // 24, 22 and -30. Then c11 is 65 + 8 - 24 - 30 = 19, which is 1 * 5 + 2 * 7, and c22 is 65 -
    // 35 - 2 + 22 = 50.
    for (int i = 0; i < h; ++i) {
        const float *p2 = c[2].row(i), *p3 = c[3].row(i), *p4 = c[4].row(i), *p5 = c[5].row(i),
                    *p6 = c[6].row(i), *p7 = c[7].row(i), *p8 = c[8].row(i);
        float* c11 = C.row(i);
        float* c12 = c11 + h;
        float* c21 = C.row(i + h);
        float* c22 = c21 + h;
        for (int j = 0; j < h; ++j) {
            c11[j] = p2[j] + p5[j] - p6[j] + p8[j];
            c12[j] = p4[j] + p6[j];
            c21[j] = p3[j] + p5[j];
            c22[j] = p2[j] - p3[j] + p4[j] + p7[j];
        }
    }
}

Matrix DirectProduct(const Matrix& A, const Matrix& B) {
    // The constructor's zeros are the start of each sum. That A.cols equals B.rows is checked by
    // the callers.
    Matrix C(A.rows, B.cols);
    const int n = A.cols, m = B.cols;
    for (int i = 0; i < A.rows; ++i) {
        float* c = C.mat.data() + static_cast<std::ptrdiff_t>(i) * m;
        const float* a = A.mat.data() + static_cast<std::ptrdiff_t>(i) * n;
        for (int k = 0; k < n; ++k) {
            const float aik = a[k];
            const float* b = B.mat.data() + static_cast<std::ptrdiff_t>(k) * m;
            for (int j = 0; j < m; ++j) c[j] += aik * b[j];
        }
    }
    return C;
}

void SameSize(const Matrix& a, const Matrix& b, const char* message) {
    if (a.rows != b.rows || a.cols != b.cols) Raise(message);
}

// One pass from left to right that doesn't look at its own output: four spaces, with two replaced
// by one, become two. The text in from must not be empty, or pos would stop advancing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos;
         pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// The pieces are views, so the text has to outlive them. There is one piece more than there are
// separators: empty text gives one empty piece, and two numbers with two spaces between them,
// split at a space, give three.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(separator, pos)) != std::string_view::npos;
         pos = hit + separator.size()) {
        pieces.push_back(text.substr(pos, hit - pos));
    }
    pieces.push_back(text.substr(pos));
    return pieces;
}

constexpr const char* kWrongInput = "Wrong input format! ";

}  // namespace

Matrix::Matrix(int iRows, int iCols)
    : rows(iRows), cols(iCols),
      mat(static_cast<std::size_t>(iRows) * static_cast<std::size_t>(iCols), 0.0f) {}

Matrix Matrix::GetCol(int k) const {
    Matrix m(rows, 1);
    for (int i = 0; i < rows; ++i) m.mat[static_cast<std::size_t>(i)] = (*this)(i, k);
    return m;
}

void Matrix::SetCol(const Matrix& v, int k) {
    for (int i = 0; i < rows; ++i) (*this)(i, k) = v(i, 0);
}

void Matrix::MakeLU() {
    if (!IsSquare()) Raise("The matrix is not square!");
    const int n = rows;
    // L starts as the identity and U as a copy that is reduced in place, so the elements of this
    // matrix stay as they are.
    L = std::make_shared<Matrix>(IdentityMatrix(n, n));
    U = std::make_shared<Matrix>(Duplicate());
    pi.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) pi[static_cast<std::size_t>(i)] = i;
    detOfP = 1.0f;
    Matrix& l = *L;
    Matrix& u = *U;
    // The last column has nothing below its diagonal to eliminate, so its pivot isn't tested: the
    // rows 1 2 and 2 4 decompose, leaving a 0 at the end of U.
    for (int k = 0; k < n - 1; ++k) {
        float p = 0.0f;
        int k0 = k;
        // Partial pivoting: the largest magnitude in the column becomes the pivot, which keeps the
        // multipliers stored in L at 1 or below in magnitude. On equal magnitudes the upper row
        // wins.
        for (int i = k; i < n; ++i) {
            if (std::fabs(u(i, k)) > p) {
                p = std::fabs(u(i, k));
                k0 = i;
            }
        }
        if (p == 0.0f) Raise("The matrix is singular!");
        std::swap(pi[static_cast<std::size_t>(k)], pi[static_cast<std::size_t>(k0)]);
        // Only the k columns filled so far move; the rest of L is still the identity, and its ones
        // have to stay on the diagonal.
        for (int j = 0; j < k; ++j) std::swap(l(k, j), l(k0, j));
        if (k != k0) detOfP *= -1.0f;
        if (k != k0) {
            for (int j = 0; j < n; ++j) std::swap(u(k, j), u(k0, j));
        }
        const float* uk = &u(k, 0);
        const float ukk = uk[k];
        for (int i = k + 1; i < n; ++i) {
            float* ui = &u(i, 0);
            const float lik = ui[k] / ukk;
            l(i, k) = lik;
            // Column k of row i ends near 0 but may keep a rounding remainder; neither SolveInto
            // nor Det() reads below U's diagonal.
            for (int j = k; j < n; ++j) ui[j] -= lik * uk[j];
        }
    }
}

Matrix& Matrix::Decomposed() {
    // The factors are kept once L is set, so several calls in a row share one decomposition.
    if (!L) MakeLU();
    return *this;
}

// Substitution straight on the factors. Decomposing L and U themselves first, as the public
// substitutions do for a matrix without factors, would compute factors nobody reads; of that
// step only its failure shows, for a zero pivot of U before the last one (left by a singular
// decomposition), and that failure is kept.
void Matrix::SolveInto(const float* v, float* x, std::vector<float>& y) const {
    const int n = rows;
    const Matrix& l = *L;
    const Matrix& u = *U;
    y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float* li = &l.mat[static_cast<std::size_t>(i) * static_cast<std::size_t>(n)];
        // pi[i] is the source row that ended up in row i, so the right side is permuted the way
        // the rows were.
        float s = v[pi[static_cast<std::size_t>(i)]];
        for (int j = 0; j < i; ++j) s -= li[j] * y[static_cast<std::size_t>(j)];
        y[static_cast<std::size_t>(i)] = s / li[i];
    }
    // Runs upwards because x[i] needs the x[j] of the rows below it.
    for (int i = n - 1; i >= 0; --i) {
        const float* ui = &u.mat[static_cast<std::size_t>(i) * static_cast<std::size_t>(n)];
        float s = y[static_cast<std::size_t>(i)];
        for (int j = n - 1; j > i; --j) s -= ui[j] * x[j];
        x[i] = s / ui[i];
    }
}

namespace {
void CheckFactorPivots(const Matrix& u) {
    // MakeLU sets L before it can find a zero pivot, so after such a failure Decomposed() no
    // longer throws; this test refuses the half-finished factors again.
    for (int k = 0; k < u.rows - 1; ++k) {
        if (u(k, k) == 0.0f) Raise("The matrix is singular!");
    }
}
}  // namespace

Matrix Matrix::SolveWith(const Matrix& v) {
    if (!IsSquare()) Raise("The matrix is not square!");
    if (v.rows != rows) Raise("Wrong number of results in solution vector!");
    Decomposed();
    CheckFactorPivots(*U);
    std::vector<float> column(static_cast<std::size_t>(rows));
    // Only column 0 of v is used, gathered into a contiguous array because v may have more
    // columns.
    for (int i = 0; i < rows; ++i) column[static_cast<std::size_t>(i)] = v(i, 0);
    Matrix x(rows, 1);
    std::vector<float> y;
    SolveInto(column.data(), x.mat.data(), y);
    return x;
}

Matrix Matrix::Invert() {
    Decomposed();
    CheckFactorPivots(*U);
    const int n = rows;
    Matrix inv(n, n);
    std::vector<float> unit(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> x(static_cast<std::size_t>(n));
    std::vector<float> y;
    // Column i of the inverse is the solution for unit vector i. The one is set and cleared again
    // around each solve, and all solves share one decomposition.
    for (int i = 0; i < n; ++i) {
        unit[static_cast<std::size_t>(i)] = 1.0f;
        SolveInto(unit.data(), x.data(), y);
        unit[static_cast<std::size_t>(i)] = 0.0f;
        for (int r = 0; r < n; ++r) inv(r, i) = x[static_cast<std::size_t>(r)];
    }
    return inv;
}

float Matrix::Det() {
    Decomposed();
    float det = detOfP;
    // L has ones on its diagonal, so the sign and U's diagonal suffice. The rows 0 2 and 4 6 are
    // swapped, giving U the diagonal 4, 2, and the result is -1 * 4 * 2 = -8.
    for (int i = 0; i < rows; ++i) det *= (*U)(i, i);
    return det;
}

Matrix Matrix::GetP() {
    Decomposed();
    Matrix p(rows, cols);
    // Column j has its one in row pi[j], so that P * L * U gives back the original row order.
    for (int j = 0; j < rows; ++j) p(pi[static_cast<std::size_t>(j)], j) = 1.0f;
    return p;
}

Matrix Matrix::Duplicate() const {
    Matrix m(rows, cols);
    m.mat = mat;
    return m;
}

std::string Matrix::ToString() const {
    std::string s;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) s += engine::Format("{0,5:0.00} ", (*this)(i, j));
        s += "\r\n";
    }
    return s;
}

Matrix Matrix::ZeroMatrix(int iRows, int iCols) { return Matrix(iRows, iCols); }

Matrix Matrix::IdentityMatrix(int iRows, int iCols) {
    Matrix m(iRows, iCols);
    for (int i = 0; i < iRows && i < iCols; ++i) m(i, i) = 1.0f;
    return m;
}

Matrix Matrix::RandomMatrix(int iRows, int iCols, float dispersion) {
    Matrix m(iRows, iCols);
    // A random value of 0.75 with a dispersion of 10 gives (1.5 - 1) * 10 = 5.
    for (float& e : m.mat) e = (2.0f * engine::Random::value() - 1.0f) * dispersion;
    return m;
}

// Runs of spaces go first, since the next two steps remove just one space on either side of a line
// break. Breaks then become '|' so that trailing ones can be dropped a character at a time; a '|'
// already in the text thus counts as a row break. "1  2 \r\n 3 4\r\n" ends as "1 2\r\n3 4".
std::string Matrix::NormalizeMatrixString(std::string matStr) {
    while (matStr.find("  ") != std::string::npos) matStr = ReplaceAll(std::move(matStr), "  ", " ");
    matStr = ReplaceAll(std::move(matStr), " \r\n", "\r\n");
    matStr = ReplaceAll(std::move(matStr), "\r\n ", "\r\n");
    matStr = ReplaceAll(std::move(matStr), "\r\n", "|");
    while (!matStr.empty() && matStr.back() == '|') matStr.pop_back();
    return ReplaceAll(std::move(matStr), "|", "\r\n");
}

// Text that is empty once normalised, and rows with more pieces than the first, are refused
// with the format error like any other malformed text.
Matrix Matrix::Parse(std::string_view ps) {
    const std::string text = NormalizeMatrixString(std::string(ps));
    if (text.empty()) Raise(kWrongInput);
    const std::vector<std::string_view> lines = SplitAt(text, "\r\n");
    // The first line fixes the number of columns; a shorter line further down leaves its remaining
    // elements at 0.
    const int nCols = static_cast<int>(SplitAt(lines[0], " ").size());
    Matrix m(static_cast<int>(lines.size()), nCols);
    for (int i = 0; i < m.rows; ++i) {
        const std::vector<std::string_view> pieces =
            SplitAt(lines[static_cast<std::size_t>(i)], " ");
        if (static_cast<int>(pieces.size()) > nCols) Raise(kWrongInput);
        for (int j = 0; j < static_cast<int>(pieces.size()); ++j) {
            const std::optional<float> value = engine::ParseSingle(
                pieces[static_cast<std::size_t>(j)],
                engine::NumberStyles::Float | engine::NumberStyles::AllowThousands,
                engine::CultureInfo::InvariantCulture());
            if (!value) Raise(kWrongInput);
            m(i, j) = *value;
        }
    }
    return m;
}

Matrix Matrix::Transpose(const Matrix& m) {
    Matrix t(m.cols, m.rows);
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) t(j, i) = m(i, j);
    return t;
}

// The exponent's magnitude is taken in 64 bits, so the most negative exponent works too.
Matrix Matrix::Power(const Matrix& m, int pow) {
    // Invert() stores factors in its object, so it runs on a copy of the const m.
    if (pow == -1) return Matrix(m).Invert();
    if (pow == 1) return m.Duplicate();
    if (pow == 0) return IdentityMatrix(m.rows, m.cols);
    std::int64_t e = pow;
    Matrix base = e < 0 ? Matrix(m).Invert() : m.Duplicate();
    if (e < 0) e = -e;
    Matrix result = IdentityMatrix(m.rows, m.cols);
    // Square and multiply: for 5, binary 101, result takes in base and then base to the fourth.
    while (e != 0) {
        if ((e & 1) != 0) result = result * base;
        base = base * base;
        e /= 2;
    }
    return result;
}

Matrix Matrix::SubsForth(Matrix& A, const Matrix& b) {
    // The decomposition is made for its checks: a non-square A, or one with a zero pivot before
    // the last, throws here. The loop itself reads the lower triangle of A, not of L.
    if (!A.L) A.MakeLU();
    const int n = A.rows;
    Matrix x(n, 1);
    for (int i = 0; i < n; ++i) {
        x(i, 0) = b(i, 0);
        for (int j = 0; j < i; ++j) x(i, 0) -= A(i, j) * x(j, 0);
        x(i, 0) = x(i, 0) / A(i, i);
    }
    return x;
}

Matrix Matrix::SubsBack(Matrix& A, const Matrix& b) {
    if (!A.L) A.MakeLU();
    const int n = A.rows;
    Matrix x(n, 1);
    // Works from the last row up on A's own upper triangle, diagonal included.
    for (int i = n - 1; i >= 0; --i) {
        x(i, 0) = b(i, 0);
        for (int j = n - 1; j > i; --j) x(i, 0) -= A(i, j) * x(j, 0);
        x(i, 0) = x(i, 0) / A(i, i);
    }
    return x;
}

Matrix Matrix::ApplyFunc(const Matrix& m, const std::function<float(float)>& f) {
    Matrix r(m.rows, m.cols);
    for (std::size_t i = 0; i < m.mat.size(); ++i) r.mat[i] = f(m.mat[i]);
    return r;
}

Matrix Matrix::ApplyFunc(const Matrix& A, const Matrix& B,
                         const std::function<float(float, float)>& f) {
    SameSize(A, B, "Dimensions of A and B don't match");
    Matrix r(A.rows, A.cols);
    for (std::size_t i = 0; i < A.mat.size(); ++i) r.mat[i] = f(A.mat[i], B.mat[i]);
    return r;
}

Matrix Matrix::ApplyFunc(const Matrix& A, const Matrix& B, const Matrix& C,
                         const std::function<float(float, float, float)>& f) {
    SameSize(A, B, "Dimensions of don't match");
    SameSize(A, C, "Dimensions of don't match");
    Matrix r(A.rows, A.cols);
    for (std::size_t i = 0; i < A.mat.size(); ++i) r.mat[i] = f(A.mat[i], B.mat[i], C.mat[i]);
    return r;
}

// An empty array gives an empty matrix.
Matrix Matrix::ApplyFunc(const std::vector<Matrix>& matrices,
                         const std::function<float(const std::vector<float>&)>& f) {
    if (matrices.empty()) return Matrix(0, 0);
    const Matrix& first = matrices.front();
    for (const Matrix& m : matrices) SameSize(first, m, "Wrong dimension of matrix!");
    Matrix r(first.rows, first.cols);
    // One buffer serves all elements; f sees the values in the order of the matrices.
    std::vector<float> values(matrices.size());
    for (std::size_t i = 0; i < first.mat.size(); ++i) {
        for (std::size_t k = 0; k < matrices.size(); ++k) values[k] = matrices[k].mat[i];
        r.mat[i] = f(values);
    }
    return r;
}

Matrix Matrix::StupidMultiply(const Matrix& m1, const Matrix& m2) {
    if (m1.cols != m2.rows) Raise("Wrong dimensions of matrix!");
    return DirectProduct(m1, m2);
}

Matrix Matrix::StrassenMultiply(const Matrix& A, const Matrix& B) {
    if (A.cols != B.rows) Raise("Wrong dimension of matrix!");
    const int m = std::max(std::max(A.rows, A.cols), std::max(B.rows, B.cols));
    // The two paths add in a different order, so from side 32 up the rounding may differ from
    // StupidMultiply.
    if (m < kDirectBelow) return DirectProduct(A, B);

    // Finds the smallest power of two that holds the longest side: 50 gives n = 6, size 64 and h =
    // 32, with two table rows of sides 32 and 16.
    int n = 0;
    while ((1 << n) < m) ++n;
    const int size = 1 << n;
    const int h = size / 2;
    // Rows below side 16 are never reached: the recursion multiplies directly below 32.
    const int filled = n - 4;
    std::vector<Matrix> cells;
    cells.reserve(static_cast<std::size_t>(filled) * 9);
    for (int j = 0; j < filled; ++j) {
        const int side = 1 << (n - 1 - j);
        for (int c = 0; c < 9; ++c) cells.emplace_back(side, side);
    }
    Scratch f{cells};
    const Block left = f.cell(0, 0), right = f.cell(0, 1);

    // The same seven products as in StrassenMultiplyRun, but here quadrants may reach past the
    // operands, so single quadrants are copied with padding instead of being passed as views.
    // Offsets are column first: (h, 0) is the upper right quadrant, (0, h) the lower left.
    SafeAplusBintoC(A, 0, 0, A, h, h, left, h);
    SafeAplusBintoC(B, 0, 0, B, h, h, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 2), h, 1, f);
    SafeAplusBintoC(A, 0, h, A, h, h, left, h);
    SafeACopytoC(B, 0, 0, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 3), h, 1, f);
    SafeACopytoC(A, 0, 0, left, h);
    SafeAminusBintoC(B, h, 0, B, h, h, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 4), h, 1, f);
    SafeACopytoC(A, h, h, left, h);
    SafeAminusBintoC(B, 0, h, B, 0, 0, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 5), h, 1, f);
    SafeAplusBintoC(A, 0, 0, A, h, 0, left, h);
    SafeACopytoC(B, h, h, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 6), h, 1, f);
    SafeAminusBintoC(A, 0, h, A, 0, 0, left, h);
    SafeAplusBintoC(B, 0, 0, B, h, 0, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 7), h, 1, f);
    SafeAminusBintoC(A, h, 0, A, h, h, left, h);
    SafeAplusBintoC(B, 0, h, B, h, h, right, h);
    StrassenMultiplyRun(left, right, f.cell(0, 8), h, 1, f);

    // C has the real size, so rows and columns that exist only through padding are dropped.
    Matrix C(A.rows, B.cols);
    const Block c2 = f.cell(0, 2), c3 = f.cell(0, 3), c4 = f.cell(0, 4), c5 = f.cell(0, 5),
                c6 = f.cell(0, 6), c7 = f.cell(0, 7), c8 = f.cell(0, 8);
    for (int i = 0; i < C.rows; ++i) {
        const int qi = i < h ? i : i - h;
        for (int j = 0; j < C.cols; ++j) {
            const int qj = j < h ? j : j - h;
            // A level 0 cell has rows of exactly h elements, so its data can be indexed without
            // the stride. With h = 32, i = 40 and j = 3 read row 8, column 3 of the lower left
            // result.
            const std::size_t at = static_cast<std::size_t>(qj + qi * h);
            float v;
            if (i < h && j < h) {
                v = c2.p[at] + c5.p[at] - c6.p[at] + c8.p[at];
            } else if (i < h) {
                v = c4.p[at] + c6.p[at];
            } else if (j < h) {
                v = c3.p[at] + c5.p[at];
            } else {
                v = c2.p[at] - c3.p[at] + c4.p[at] + c7.p[at];
            }
            C(i, j) = v;
        }
    }
    return C;
}

Matrix Matrix::Multiply(float n, const Matrix& m) {
    Matrix r(m.rows, m.cols);
    for (std::size_t i = 0; i < m.mat.size(); ++i) r.mat[i] = n * m.mat[i];
    return r;
}

Matrix Matrix::Add(const Matrix& m1, const Matrix& m2) {
    SameSize(m1, m2, "Matrices must have the same dimensions!");
    Matrix r(m1.rows, m1.cols);
    for (std::size_t i = 0; i < m1.mat.size(); ++i) r.mat[i] = m1.mat[i] + m2.mat[i];
    return r;
}

Matrix operator*(const Matrix& m1, const Matrix& m2) { return Matrix::StrassenMultiply(m1, m2); }
Matrix operator*(float n, const Matrix& m) { return Matrix::Multiply(n, m); }
Matrix operator+(const Matrix& m1, const Matrix& m2) { return Matrix::Add(m1, m2); }
Matrix operator-(const Matrix& m) { return Matrix::Multiply(-1.0f, m); }
Matrix operator-(const Matrix& m1, const Matrix& m2) {
    // m2 is scaled first, so a size mismatch is found only afterwards, by Add.
    return Matrix::Add(m1, Matrix::Multiply(-1.0f, m2));
}

}  // namespace Odlumex::Math
