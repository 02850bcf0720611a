#pragma once
// Small dense linear algebra for least-squares fitting: square matrices of at
// most a handful of rows (one per model parameter), a Cholesky solver with a
// Householder QR fallback, and the inverse.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kestrine {

/// An ordered list of doubles (parameters, right-hand sides, Jacobian rows).
using Vector = std::vector<double>;

/// A square n × n matrix stored row by row; every element access is checked
/// (row first, then column) and fails with "Index {i} out of bounds (length {n})."
class Matrix {
public:
    /// The empty 0 × 0 matrix.
    Matrix() = default;
    /// An n × n matrix of zeros.
    explicit Matrix(std::size_t n);
    /// A matrix from its rows; fails unless the rows form a square matrix.
    Matrix(std::initializer_list<std::initializer_list<double>> rows);
    /// A matrix from its rows; fails unless the rows form a square matrix.
    static Matrix fromRows(const std::vector<Vector>& rows);

    /// Number of rows (and of columns).
    std::size_t size() const { return m_n; }
    /// Checked element read.
    double at(std::size_t row, std::size_t column) const;
    /// Checked element reference.
    double& at(std::size_t row, std::size_t column);
    /// The rows as plain vectors (for printing and comparisons).
    std::vector<Vector> rows() const;

    bool operator==(const Matrix& other) const = default;

private:
    std::size_t index(std::size_t row, std::size_t column) const;

    std::size_t m_n = 0;
    std::vector<double> m_data;
};

/// Q and R of a Householder QR factorisation, with Q·R equal to the input.
struct QrDecomposition {
    Matrix q; ///< orthogonal factor
    Matrix r; ///< upper-triangular factor
};

/// The n × n zero matrix.
Matrix zeroMatrix(std::size_t n);
/// The n × n identity.
Matrix identityMatrix(std::size_t n);
/// A·v.
Vector matVec(const Matrix& a, const Vector& v);
/// Aᵀ.
Matrix transpose(const Matrix& a);

/// Lower-triangular L with L·Lᵀ = A (only the lower triangle of A is read),
/// or nothing when a pivot is not positive.
std::optional<Matrix> choleskyDecompose(const Matrix& a);
/// y with L·y = b; fails with "Singular lower-triangular matrix." on an exact zero diagonal.
Vector solveLowerTriangular(const Matrix& l, const Vector& b);
/// x with Lᵀ·x = y, reading L transposed; fails with "Singular upper-triangular matrix.".
Vector solveUpperTriangular(const Matrix& l, const Vector& y);
/// Householder QR of a square matrix (the last column is not reflected).
QrDecomposition householderQr(const Matrix& a);
/// x with A·x = b through QR, or nothing when a pivot of R is below 1e-300 in magnitude.
std::optional<Vector> qrSolve(const Matrix& a, const Vector& b);
/// x with A·x = b: Cholesky first, QR when the factorisation fails; nothing when QR fails too.
std::optional<Vector> solveLinearSystem(const Matrix& a, const Vector& b);
/// A⁻¹ column by column through solveLinearSystem, or nothing when any column is unsolvable.
std::optional<Matrix> invertMatrix(const Matrix& a);

} // namespace kestrine
