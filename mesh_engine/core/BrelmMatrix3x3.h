/*
 * Declares the 3x3 matrix value type: nine doubles in row order with both checked and unchecked
 * accessors. It also declares static factories for special and physics matrices, arithmetic that
 * returns new matrices, and symmetric eigen solvers that report failure through their bool
 * results.
 */
#pragma once
// Dense row-major 3x3 matrix: metric and inertia tensors, symmetric eigen decomposition.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

class BRELM_MESH_EXPORT BrelmMatrix3x3 {
public:
    BrelmMatrix3x3();
    BrelmMatrix3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                   double m21, double m22);
    explicit BrelmMatrix3x3(const double values[9]);

    static BrelmMatrix3x3 identity();
    static BrelmMatrix3x3 zero();
    static BrelmMatrix3x3 diagonal(double a, double b, double c);
    static BrelmMatrix3x3 crossProductMatrix(const BrelmVector3D& v);
    static BrelmMatrix3x3 fromOuterProduct(const BrelmVector3D& a, const BrelmVector3D& b);
    static BrelmMatrix3x3 inertiaTensorFromMassAndPosition(double mass, const BrelmVector3D& r);
    static BrelmMatrix3x3 parallelAxisTransform(const BrelmMatrix3x3& inertia, double mass, const BrelmVector3D& d);

    // Unchecked access: indices outside 0..2 read or write outside the nine entries, whereas
    // getElement and setElement check their bounds.
    double& operator()(int r, int c) { return m_m[getIndex(r, c)]; }
    const double& operator()(int r, int c) const { return m_m[getIndex(r, c)]; }
    double getElement(int r, int c) const;
    void setElement(int r, int c, double value);
    void getMatrix(double values[9]) const;
    void setMatrix(const double values[9]);
    void setIdentity();
    void setZero();
    void setDiagonal(double a, double b, double c);

    BrelmMatrix3x3 add(const BrelmMatrix3x3& b) const;
    BrelmMatrix3x3 subtract(const BrelmMatrix3x3& b) const;
    BrelmMatrix3x3 multiply(const BrelmMatrix3x3& b) const;
    BrelmMatrix3x3 multiply(double s) const;
    BrelmVector3D multiply(const BrelmVector3D& v) const;
    BrelmMatrix3x3 transpose() const;
    void transposeInPlace();
    double trace() const;
    double determinant() const;
    double frobeniusNorm() const;
    // A singular matrix (|det| < 1e-15) gives the identity.
    BrelmMatrix3x3 inverse() const;
    // False and unchanged when singular.
    bool invert();

    bool isEqual(const BrelmMatrix3x3& b, double tolerance) const;
    bool isIdentity(double tolerance) const;
    bool isZero(double tolerance) const;
    bool isSymmetric(double tolerance) const;

    // These three fill caller arrays of three values, with the eigenvalues sorted from largest to
    // smallest.
    bool computeEigenvalues(double eigenvalues[3]) const;
    bool computeEigenvectors(double eigenvalues[3], BrelmVector3D eigenvectors[3]) const;
    bool diagonalize(BrelmMatrix3x3& eigenvectorColumns, double eigenvalues[3]) const;

private:
    // Works on a copy and always returns true; v receives the eigenvectors as columns.
    bool jacobiEigenDecomposition(BrelmMatrix3x3& v, double eigenvalues[3]) const;
    static void jacobiRotation(BrelmMatrix3x3& a, BrelmMatrix3x3& v, int p, int q);
    // Row-major: entry (r, c) lives at 3r + c, so (1, 2) is at 5.
    static int getIndex(int r, int c) { return 3 * r + c; }

    // The only state; copying a matrix copies all nine values.
    double m_m[9];
};
