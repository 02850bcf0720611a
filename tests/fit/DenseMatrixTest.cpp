/*
 * Tests the small square-matrix algebra with matrices whose results can be worked out by hand,
 * using exact comparison where the arithmetic stays in whole numbers. The routines build on each
 * other: the factorizations come first, then the solver that tries Cholesky before QR, then the
 * inverse. Two kinds of failure are kept apart: bad indices, ragged rows and a zero diagonal in a
 * triangular solve throw, while a matrix that cannot be factored, solved or inverted gives an
 * empty result.
 */
#include "fit/CheckedAccess.h"
#include "fit/DenseMatrix.h"

#include "support/TestSupport.h"

#include <cmath>

using namespace kestrine;

namespace {

// The size is asserted first because the loops index both matrices by it. ASSERT_EQ leaves only
// this helper, so the calling test carries on after a mismatch.
void expectMatrixNear(const Matrix& actual, const Matrix& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t r = 0; r < actual.size(); ++r) {
        for (std::size_t c = 0; c < actual.size(); ++c) {
            EXPECT_NEAR(actual.at(r, c), expected.at(r, c), tolerance) << "at (" << r << ", " << c << ")";
        }
    }
}

// Accumulates into out, so it relies on a new Matrix starting at zero. Both operands must have the
// same size.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix out(a.size());
    for (std::size_t r = 0; r < a.size(); ++r) {
        for (std::size_t c = 0; c < a.size(); ++c) {
            for (std::size_t k = 0; k < a.size(); ++k) {
                out.at(r, c) += a.at(r, k) * b.at(k, c);
            }
        }
    }
    return out;
}

} // namespace

TEST(CheckedAccess, ReportsIndexAndLength)
{
    const Vector v{1, 2, 3};
    EXPECT_EQ(checkedAt(v, 2), 3);
    EXPECT_THROW_MSG(checkedAt(v, 3), "Index 3 out of bounds (length 3).");
    const Vector empty;
    EXPECT_THROW_MSG(checkedAt(empty, 0), "Index 0 out of bounds (length 0).");

    // Matrix reads check the row first, then the column.
    const Matrix m{{1, 2}, {3, 4}};
    EXPECT_EQ(m.at(1, 0), 3);
    EXPECT_THROW_MSG(m.at(5, 7), "Index 5 out of bounds (length 2).");
    EXPECT_THROW_MSG(m.at(0, 2), "Index 2 out of bounds (length 2).");
    // The vector is one short: row 0 reads its element 1 and the checked access reports it.
    EXPECT_THROW_MSG(matVec(m, {1}), "Index 1 out of bounds (length 1).");
    EXPECT_THROW_MSG(Matrix::fromRows({{1, 2}, {3}}), "Matrix rows must form a square matrix.");
}

TEST(DenseMatrix, Helpers)
{
    EXPECT_EQ(zeroMatrix(2), (Matrix{{0, 0}, {0, 0}}));
    EXPECT_EQ(identityMatrix(2), (Matrix{{1, 0}, {0, 1}}));
    EXPECT_EQ(transpose(Matrix{{1, 2}, {3, 4}}), (Matrix{{1, 3}, {2, 4}}));
    EXPECT_EQ(matVec(Matrix{{1, 2}, {3, 4}}, {1, -1}), (Vector{-1, -1}));
}

TEST(Cholesky, FactorsFromTheLowerTriangleOnly)
{
    // Upper triangle deliberately garbage: it must never be read.
    const Matrix a{{4, 999, 999}, {12, 37, 999}, {-16, -43, 98}};
    // By hand: 12/2 = 6, √(37 − 36) = 1, -16/2 = -8, (-43 + 48)/1 = 5 and √(98 − 64 − 25) = 3.
    const auto l = choleskyDecompose(a);
    ASSERT_TRUE(l);
    EXPECT_EQ(*l, (Matrix{{2, 0, 0}, {6, 1, 0}, {-8, 5, 3}}));
}

TEST(Cholesky, FailsOnNonPositivePivot)
{
    // A pivot of exactly zero fails as well as a negative one. In the next matrix the first pivot
    // is fine and the second is 1 − 2² = -3.
    EXPECT_FALSE(choleskyDecompose(Matrix{{0, 0}, {0, 1}}));
    EXPECT_FALSE(choleskyDecompose(Matrix{{1, 2}, {2, 1}})); // indefinite
    EXPECT_FALSE(choleskyDecompose(Matrix{{-1}}));
}

TEST(TriangularSolve, SolvesAndRejectsZeroDiagonal)
{
    // Both solvers take the lower factor; the upper one reads it as its transpose, so a Cholesky
    // factor can be passed to either unchanged.
    const Matrix l{{2, 0}, {6, 1}};
    EXPECT_EQ(solveLowerTriangular(l, {4, 13}), (Vector{2, 1})); // 2·2 = 4, 6·2 + 1 = 13
    EXPECT_EQ(solveUpperTriangular(l, {14, 1}), (Vector{4, 1})); // Lᵀ = [[2, 6], [0, 1]]
    const Matrix singular{{1, 0}, {3, 0}};
    EXPECT_THROW_MSG(solveLowerTriangular(singular, {1, 1}), "Singular lower-triangular matrix.");
    EXPECT_THROW_MSG(solveUpperTriangular(singular, {1, 1}), "Singular upper-triangular matrix.");
}

TEST(HouseholderQr, ReproducesTheMatrix)
{
    const Matrix a{{2, -1, 0, 3}, {-1, 4, 1, 0.5}, {0, 1, 3, -2}, {5, 0.25, -2, 1}};
    const QrDecomposition qr = householderQr(a);
    // The factors are fixed only up to signs, so the test checks their product, the orthogonality
    // of q and the zeros below r's diagonal, not single entries.
    expectMatrixNear(multiply(qr.q, qr.r), a, 1e-13);
    expectMatrixNear(multiply(transpose(qr.q), qr.q), identityMatrix(4), 1e-14);
    for (std::size_t r = 1; r < 4; ++r) {
        for (std::size_t c = 0; c < r; ++c) {
            EXPECT_NEAR(qr.r.at(r, c), 0, 1e-14);
        }
    }
}

TEST(QrSolve, PivotThresholdAndOneByOne)
{
    struct Case {
        const char* name;
        Matrix a;
        Vector b;
        std::optional<Vector> expected;
    };
    // The pivot limit is absolute, not relative to the matrix: 1e-301 is refused though it is the
    // only element. The last row has a zero in the top left corner, yet its column is not zero, so
    // a solution exists: x = (5, 3).
    const Case cases[] = {
        {"1x1 negative element is divided by, no reflection", Matrix{{-4}}, {2}, Vector{-0.5}},
        {"1x1 tiny element below 1e-300", Matrix{{1e-301}}, {1}, std::nullopt},
        {"1x1 element just above 1e-300", Matrix{{2e-300}}, {1e-300}, Vector{0.5}},
        {"zero column", Matrix{{1, 0}, {2, 0}}, {1, 2}, std::nullopt},
        {"indefinite symmetric", Matrix{{0, 1}, {1, 0}}, {3, 5}, Vector{5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto x = qrSolve(c.a, c.b);
        ASSERT_EQ(x.has_value(), c.expected.has_value());
        if (x) {
            for (std::size_t i = 0; i < x->size(); ++i) {
                EXPECT_NEAR((*x)[i], (*c.expected)[i], 1e-15);
            }
        }
    }
}

TEST(SolveLinearSystem, CholeskyThenQrFallback)
{
    // Positive definite: the Cholesky path gives the exact answer.
    EXPECT_EQ(solveLinearSystem(Matrix{{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}},
                                {4 * 1 + 12 * 2 - 16 * 3, 12 + 74 - 129, -16 - 86 + 294}),
              (Vector{1, 2, 3}));
    // Indefinite: Cholesky fails and QR solves it.
    const auto x = solveLinearSystem(Matrix{{1, 2}, {2, 1}}, {5, 4});
    // Checked before x is dereferenced. The second Cholesky pivot is 1 − 4 = -3, which sends this
    // system to QR; its square roots call for a tolerance where the Cholesky case above is exact.
    ASSERT_TRUE(x);
    EXPECT_NEAR((*x)[0], 1, 1e-15);
    EXPECT_NEAR((*x)[1], 2, 1e-15);
    // Singular: both fail.
    EXPECT_FALSE(solveLinearSystem(Matrix{{0, 0}, {0, 0}}, {1, 1}));
}

TEST(InvertMatrix, InverseOrNothing)
{
    const Matrix a{{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
    const auto inverse = invertMatrix(a);
    ASSERT_TRUE(inverse);
    // Multiplying back checks every entry without writing out the inverse.
    expectMatrixNear(multiply(a, *inverse), identityMatrix(3), 1e-15);
    EXPECT_FALSE(invertMatrix(Matrix{{1, 0}, {0, 0}}));
    // An empty matrix counts as invertible and gives an empty matrix, not the empty result that
    // means failure.
    EXPECT_EQ(invertMatrix(Matrix{}), Matrix{});
}
