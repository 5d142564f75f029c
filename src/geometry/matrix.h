#pragma once
// Odlumex::Math::Matrix: a dense row-major float matrix with LU decomposition by partial
// pivoting, solving, inverse, determinant, integer powers, element-wise maps, a text form and
// a product that switches to Strassen's blocked scheme for operands of 32 and more.
//
// Every failure throws MException with a fixed message. Results are computed in float, with
// each product element summed over k ascending, so the direct and the blocked leaves agree
// bit for bit with any other loop nest that keeps that order.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Odlumex::Math {

class MException : public std::runtime_error {
public:
    explicit MException(const std::string& message) : std::runtime_error(message) {}
};

class Matrix {
public:
    int rows = 0;
    int cols = 0;
    std::vector<float> mat;  // element (r, c) at c + r * cols
    // The factors of the last decomposition: absent until one has run. They are not refreshed
    // when values change; MakeLU() recomputes them.
    std::shared_ptr<Matrix> L;
    std::shared_ptr<Matrix> U;

    Matrix(int iRows, int iCols);
    virtual ~Matrix() = default;
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;
    Matrix(Matrix&&) = default;
    Matrix& operator=(Matrix&&) = default;

    float& operator()(int row, int col) {
        assert(row >= 0 && row < rows && col >= 0 && col < cols);
        return mat[static_cast<std::size_t>(col + row * cols)];
    }
    float operator()(int row, int col) const {
        assert(row >= 0 && row < rows && col >= 0 && col < cols);
        return mat[static_cast<std::size_t>(col + row * cols)];
    }

    bool IsSquare() const { return rows == cols; }
    Matrix GetCol(int k) const;
    void SetCol(const Matrix& v, int k);

    // L (unit lower), U (upper), the row permutation and its sign. When it throws "The matrix
    // is singular!" the factors reached so far stay, and later calls use them.
    void MakeLU();
    Matrix SolveWith(const Matrix& v);
    Matrix Invert();
    float Det();
    Matrix GetP();
    Matrix Duplicate() const;
    // Each element as "{0,5:0.00} ", every row ending in CR LF.
    virtual std::string ToString() const;

    static Matrix ZeroMatrix(int iRows, int iCols);
    static Matrix IdentityMatrix(int iRows, int iCols);
    // Elements (2u - 1) * dispersion, u drawn row by row from the shared Random.
    static Matrix RandomMatrix(int iRows, int iCols, float dispersion);
    // Rows separated by CR LF (or "|"), elements by single blanks.
    static Matrix Parse(std::string_view ps);
    static std::string NormalizeMatrixString(std::string matStr);
    static Matrix Transpose(const Matrix& m);
    static Matrix Power(const Matrix& m, int pow);
    // Forward and back substitution on A's own values; A is decomposed first if it has no
    // factors yet.
    static Matrix SubsForth(Matrix& A, const Matrix& b);
    static Matrix SubsBack(Matrix& A, const Matrix& b);

    static Matrix ApplyFunc(const Matrix& m, const std::function<float(float)>& f);
    static Matrix ApplyFunc(const Matrix& A, const Matrix& B,
                            const std::function<float(float, float)>& f);
    static Matrix ApplyFunc(const Matrix& A, const Matrix& B, const Matrix& C,
                            const std::function<float(float, float, float)>& f);
    // One float array, refilled for every element in row-major order, carries the matrices'
    // values at that element in array order.
    static Matrix ApplyFunc(const std::vector<Matrix>& matrices,
                            const std::function<float(const std::vector<float>&)>& f);

    // The direct triple loop for any sizes.
    static Matrix StupidMultiply(const Matrix& m1, const Matrix& m2);
    // What operator* does: direct below a largest dimension of 32, blocked from 32 up.
    static Matrix StrassenMultiply(const Matrix& A, const Matrix& B);
    static Matrix Multiply(float n, const Matrix& m);
    static Matrix Add(const Matrix& m1, const Matrix& m2);

private:
    void SolveInto(const float* v, float* x, std::vector<float>& scratch) const;
    Matrix& Decomposed();

    std::vector<int> pi;
    float detOfP = 1.0f;
};

Matrix operator*(const Matrix& m1, const Matrix& m2);
Matrix operator*(float n, const Matrix& m);
Matrix operator+(const Matrix& m1, const Matrix& m2);
Matrix operator-(const Matrix& m);
Matrix operator-(const Matrix& m1, const Matrix& m2);

}  // namespace Odlumex::Math
