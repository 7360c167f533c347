/*
 * Declares the 4x4 transform type: sixteen doubles in row order with translation in the last
 * column. It also declares factories for common transforms, arithmetic with operator forms,
 * inversion, and point, vector and normal transforms.
 */
#pragma once
// Dense row-major 4x4 transform acting on column vectors (translation in the last column).

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

class BRELM_MESH_EXPORT BrelmMatrix4x4 {
public:
    BrelmMatrix4x4();
    BrelmMatrix4x4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                   double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                   double m32, double m33);
    explicit BrelmMatrix4x4(const double values[16]);

    static BrelmMatrix4x4 identity();
    static BrelmMatrix4x4 zero();
    static BrelmMatrix4x4 translation(double tx, double ty, double tz);
    static BrelmMatrix4x4 scale(double sx, double sy, double sz);
    static BrelmMatrix4x4 uniformScale(double s);
    static BrelmMatrix4x4 rotationX(double angle);
    static BrelmMatrix4x4 rotationY(double angle);
    static BrelmMatrix4x4 rotationZ(double angle);
    static BrelmMatrix4x4 rotationAxis(const BrelmVector3D& axis, double angle);
    static BrelmMatrix4x4 lookAt(const BrelmPoint3D& eye, const BrelmPoint3D& target, const BrelmVector3D& up);

    // Exposes the raw storage in row order, so an interface that expects column-major data needs
    // the transpose.
    double* data() { return m_m; }
    const double* data() const { return m_m; }
    double getElement(int r, int c) const;
    void setElement(int r, int c, double value);
    void getMatrix(double values[16]) const;
    void setMatrix(const double values[16]);
    void setIdentity();
    void setZero();

    BrelmMatrix4x4 add(const BrelmMatrix4x4& b) const;
    BrelmMatrix4x4 subtract(const BrelmMatrix4x4& b) const;
    BrelmMatrix4x4 multiply(const BrelmMatrix4x4& b) const;
    BrelmMatrix4x4 multiply(double s) const;
    BrelmMatrix4x4 operator+(const BrelmMatrix4x4& b) const { return add(b); }
    BrelmMatrix4x4 operator-(const BrelmMatrix4x4& b) const { return subtract(b); }
    // Composes right to left: applying (a * b) to a point applies b first, so translation(...) *
    // rotationZ(...) rotates and then translates.
    BrelmMatrix4x4 operator*(const BrelmMatrix4x4& b) const { return multiply(b); }
    BrelmMatrix4x4 operator*(double s) const { return multiply(s); }
    BrelmMatrix4x4 transpose() const;
    void transposeInPlace();
    double determinant() const;
    // A singular matrix (|det| < 1e-12) gives the identity.
    BrelmMatrix4x4 inverse() const;
    // False and unchanged when singular.
    bool invert();

    bool isEqual(const BrelmMatrix4x4& b, double tolerance) const;
    bool isIdentity(double tolerance) const;
    bool isZero(double tolerance) const;

    // Divides by the homogeneous w when it is not near zero, so projective matrices also work on
    // points.
    BrelmPoint3D transformPoint(const BrelmPoint3D& p) const;
    BrelmVector3D transformVector(const BrelmVector3D& v) const;
    // Computes the full inverse again on every call.
    BrelmVector3D transformNormal(const BrelmVector3D& n) const;
    void extractTranslation(double& tx, double& ty, double& tz) const;
    void extractScale(double& sx, double& sy, double& sz) const;
    // The output is a pure rotation only when the 3x3 block is a rotation times a diagonal scale;
    // a near-zero scale leaves the identity.
    void extractRotation(BrelmMatrix4x4& rotation) const;

private:
    static double calculateDeterminant3x3(double a, double b, double c, double d, double e, double f, double g,
                                          double h, double i);
    // Row-major: entry (r, c) is at 4r + c, so the translation entries (0,3), (1,3) and (2,3) sit
    // at 3, 7 and 11.
    static int getIndex(int r, int c) { return 4 * r + c; }

    // The only state; every method reads and writes these sixteen values directly.
    double m_m[16];
};
