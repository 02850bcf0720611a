/*
 * Provides small square matrices and the direct solvers that work on them. A linear system is
 * first tried with a Cholesky factor, which then serves both triangular solves; if a pivot rules
 * that out, a Householder QR solve takes over. Inversion runs the same solver once per unit
 * vector. A system that qrSolve finds singular comes back as an empty optional, whereas a zero
 * diagonal in a triangular solve or a wrong shape fails with an error.
 */
#include "fit/DenseMatrix.h"

#include "fit/CheckedAccess.h"
#include "util/Error.h"

#include <cmath>

namespace kestrine {

Matrix::Matrix(std::size_t n)
    : m_n(n)
    , m_data(n * n, 0.0)
{
}

Matrix::Matrix(std::initializer_list<std::initializer_list<double>> rows)
{
    // Copied into Vectors so that fromRows makes the shape check for this form of construction
    // too.
    std::vector<Vector> copy;
    for (const auto& row : rows) {
        copy.emplace_back(row);
    }
    *this = fromRows(copy);
}

Matrix Matrix::fromRows(const std::vector<Vector>& rows)
{
    Matrix m(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != rows.size()) {
            fail("Matrix rows must form a square matrix.");
        }
        for (std::size_t c = 0; c < rows.size(); ++c) {
            m.m_data[r * m.m_n + c] = rows[r][c];
        }
    }
    return m;
}

// Storage is row by row. Row and column are checked separately because a column that is too large
// could still land inside the storage: in a 3 × 3 matrix, (0, 4) would give 4, the place of (1,
// 1).
std::size_t Matrix::index(std::size_t row, std::size_t column) const
{
    if (row >= m_n) {
        failIndexOutOfBounds(row, m_n);
    }
    if (column >= m_n) {
        failIndexOutOfBounds(column, m_n);
    }
    return row * m_n + column;
}

double Matrix::at(std::size_t row, std::size_t column) const
{
    return m_data[index(row, column)];
}

double& Matrix::at(std::size_t row, std::size_t column)
{
    return m_data[index(row, column)];
}

std::vector<Vector> Matrix::rows() const
{
    std::vector<Vector> out(m_n, Vector(m_n));
    for (std::size_t r = 0; r < m_n; ++r) {
        for (std::size_t c = 0; c < m_n; ++c) {
            out[r][c] = at(r, c);
        }
    }
    return out;
}

Matrix zeroMatrix(std::size_t n)
{
    return Matrix(n);
}

Matrix identityMatrix(std::size_t n)
{
    Matrix m(n);
    for (std::size_t i = 0; i < n; ++i) {
        m.at(i, i) = 1.0;
    }
    return m;
}

Vector matVec(const Matrix& a, const Vector& v)
{
    const std::size_t n = a.size();
    Vector out(n, 0.0);
    for (std::size_t r = 0; r < n; ++r) {
        double s = 0.0;
        for (std::size_t c = 0; c < n; ++c) {
            s += a.at(r, c) * checkedAt(v, c);
        }
        out[r] = s;
    }
    return out;
}

Matrix transpose(const Matrix& a)
{
    Matrix t(a.size());
    for (std::size_t r = 0; r < a.size(); ++r) {
        for (std::size_t c = 0; c < a.size(); ++c) {
            t.at(c, r) = a.at(r, c);
        }
    }
    return t;
}

// Cholesky-Banachiewicz, row by row; the upper triangle of A is never read.
std::optional<Matrix> choleskyDecompose(const Matrix& a)
{
    const std::size_t n = a.size();
    // Starts as zeros, and only the entries up to the diagonal are written, so the upper triangle
    // stays zero.
    Matrix l(n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t t = 0; t <= r; ++t) {
            double s = 0.0;
            for (std::size_t k = 0; k < t; ++k) {
                s += l.at(r, k) * l.at(t, k);
            }
            if (t == r) {
                const double pivot = a.at(r, r) - s;
                // A pivot at or below zero means the matrix is not positive definite to working
                // precision. For {{1, 2}, {2, 1}} the second pivot is 1 − 4 = −3, and the result
                // is empty.
                if (pivot <= 0.0) {
                    return std::nullopt;
                }
                l.at(r, r) = std::sqrt(pivot);
            } else {
                const double diagonal = l.at(t, t);
                if (diagonal == 0.0) {
                    return std::nullopt;
                }
                l.at(r, t) = (a.at(r, t) - s) / diagonal;
            }
        }
    }
    return l;
}

// Forward substitution: row i needs only the y values before it, so rows run from the top. For l =
// {{2, 0}, {1, 3}} and b = {4, 11}, y is 2 and then (11 − 2)/3 = 3.
Vector solveLowerTriangular(const Matrix& l, const Vector& b)
{
    const std::size_t n = l.size();
    Vector y(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::size_t t = 0; t < i; ++t) {
            s += l.at(i, t) * y[t];
        }
        const double diagonal = l.at(i, i);
        if (diagonal == 0.0) {
            fail("Singular lower-triangular matrix.");
        }
        y[i] = (checkedAt(b, i) - s) / diagonal;
    }
    return y;
}

// Takes the lower factor and solves with its transpose, reading entry (i, t) as l.at(t, i) to
// avoid a copy. With l = {{2, 0}, {1, 3}} and y = {2, 3}, x[1] = 1 and x[0] = (2 − 1)/2 = 0.5.
Vector solveUpperTriangular(const Matrix& l, const Vector& y)
{
    const std::size_t n = l.size();
    Vector x(n, 0.0);
    // Testing before the decrement lets the unsigned index run from n − 1 to 0 and stop; a test
    // for i >= 0 would never end.
    for (std::size_t i = n; i-- > 0;) {
        double s = 0.0;
        for (std::size_t t = i + 1; t < n; ++t) {
            s += l.at(t, i) * x[t];
        }
        const double diagonal = l.at(i, i);
        if (diagonal == 0.0) {
            fail("Singular upper-triangular matrix.");
        }
        x[i] = (checkedAt(y, i) - s) / diagonal;
    }
    return x;
}

// Householder reflections H = I − 2vvᵀ/(vᵀv), applied to R from the left and
// accumulated into Q from the right (Golub & Van Loan, Matrix Computations, §5.2).
QrDecomposition householderQr(const Matrix& a)
{
    const std::size_t n = a.size();
    Matrix r = a;
    Matrix q = identityMatrix(n);
    Vector v(n, 0.0);
    // The last column has nothing below its diagonal, so n − 1 reflections are enough.
    for (std::size_t e = 0; e + 1 < n; ++e) {
        double sumSquares = 0.0;
        for (std::size_t row = e; row < n; ++row) {
            sumSquares += r.at(row, e) * r.at(row, e);
        }
        const double norm = std::sqrt(sumSquares);
        if (norm == 0.0) {
            continue;
        }
        // Taking the sign opposite to the diagonal entry makes the subtraction below add
        // magnitudes, which avoids cancellation. A column (3, 4) has norm 5, so alpha = −5 and v =
        // (8, 4).
        const double alpha = r.at(e, e) >= 0.0 ? -norm : norm;
        for (std::size_t i = 0; i < n; ++i) {
            v[i] = 0.0;
        }
        v[e] = r.at(e, e) - alpha;
        for (std::size_t row = e + 1; row < n; ++row) {
            v[row] = r.at(row, e);
        }
        double c = 0.0;
        for (std::size_t row = e; row < n; ++row) {
            c += v[row] * v[row];
        }
        if (c == 0.0) {
            continue;
        }
        // Columns before e are already reduced, so they are skipped. For the column (3, 4) with v
        // = (8, 4), c = 80, d = 40 and f = 1, which leaves (−5, 0).
        for (std::size_t col = e; col < n; ++col) {
            double d = 0.0;
            for (std::size_t k = e; k < n; ++k) {
                d += v[k] * r.at(k, col);
            }
            const double f = 2 * d / c;
            for (std::size_t i = e; i < n; ++i) {
                r.at(i, col) -= f * v[i];
            }
        }
        // Q is updated over all its rows, since the product of the reflections is what keeps A =
        // QR.
        for (std::size_t row = 0; row < n; ++row) {
            double d = 0.0;
            for (std::size_t k = e; k < n; ++k) {
                d += q.at(row, k) * v[k];
            }
            const double f = 2 * d / c;
            for (std::size_t i = e; i < n; ++i) {
                q.at(row, i) -= f * v[i];
            }
        }
    }
    return {q, r};
}

std::optional<Vector> qrSolve(const Matrix& a, const Vector& b)
{
    const std::size_t n = a.size();
    const QrDecomposition qr = householderQr(a);
    Vector qtb(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            // Swapping the indices multiplies by the transpose of Q, which turns Ax = b into Rx =
            // Qᵀb for the back substitution below.
            s += qr.q.at(j, i) * checkedAt(b, j);
        }
        qtb[i] = s;
    }
    Vector x(n, 0.0);
    for (std::size_t e = n; e-- > 0;) {
        const double pivot = qr.r.at(e, e);
        if (std::fabs(pivot) < 1e-300) {
            return std::nullopt;
        }
        double s = 0.0;
        for (std::size_t t = e + 1; t < n; ++t) {
            s += qr.r.at(e, t) * x[t];
        }
        x[e] = (qtb[e] - s) / pivot;
    }
    return x;
}

// The Cholesky path reads only the lower triangle, so the matrix must be symmetric for its answer
// to hold; the QR path reads every entry.
std::optional<Vector> solveLinearSystem(const Matrix& a, const Vector& b)
{
    if (const auto l = choleskyDecompose(a)) {
        return solveUpperTriangular(*l, solveLowerTriangular(*l, b));
    }
    return qrSolve(a, b);
}

std::optional<Matrix> invertMatrix(const Matrix& a)
{
    const std::size_t n = a.size();
    Matrix inverse(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vector unit(n, 0.0);
        unit[i] = 1.0;
        // Column i of the inverse solves A·x = unit vector i. The matrix is factored again for
        // each column, and one unsolvable column leaves no inverse.
        const auto column = solveLinearSystem(a, unit);
        if (!column) {
            return std::nullopt;
        }
        for (std::size_t r = 0; r < n; ++r) {
            inverse.at(r, i) = (*column)[r];
        }
    }
    return inverse;
}

} // namespace kestrine
