/*
 * Declares the abstract solid the volume meshers read. A derived class must supply only the face
 * count and the indexed face lookup; every other method has a default. getAllFaces is built from
 * those two pure methods, so it works as soon as they do. The shell methods treat the solid as its
 * own one shell.
 */
#pragma once
// The solid geometry the volume meshers read: a closed volume made of faces. The solid owns
// its faces; meshers only borrow them.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshGeomFaceInterface.h"

#include <vector>

class BRELM_MESH_EXPORT BrelmMeshGeomSolidInterface {
public:
    BrelmMeshGeomSolidInterface();
    BrelmMeshGeomSolidInterface(const BrelmMeshGeomSolidInterface& other);
    BrelmMeshGeomSolidInterface& operator=(const BrelmMeshGeomSolidInterface& other);
    virtual ~BrelmMeshGeomSolidInterface();

    virtual int getFaceCount() const = 0;
    // getAllFaces asks for indices 0 to getFaceCount()-1 and drops a null result.
    virtual BrelmMeshGeomFaceInterface* getFace(int index) const = 0;
    virtual int getShellCount() const;
    virtual BrelmMeshGeomSolidInterface* getShell(int index) const;
    virtual std::vector<BrelmMeshGeomFaceInterface*> getAllFaces() const;
    virtual void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const;
    virtual double getVolume() const;
    virtual BrelmPoint3D getCentroid() const;
    virtual bool isPointInside(const BrelmPoint3D& point, double tolerance) const;
    virtual double distanceToSurface(const BrelmPoint3D& point, double tolerance) const;
    virtual double localFeatureSize(const BrelmPoint3D& point, double size) const;
};
