/*
 * Holds the records' out-of-line code: merging scene figures, building a part from a shape and
 * naming result states.
 */
#include "OvraCollisionTypes.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

namespace {

void KeepLarger(double& mine, double other)
{
    // A NaN in other never replaces mine, because the comparison fails.
    if (other > mine)
        mine = other;
}

} // namespace

void OvraSceneStats::merge(const OvraSceneStats& other)
{
    // Part counts add up while each double keeps the larger side, so a merged diagonal is the
    // larger input's, not that of the combined scene.
    partCount += other.partCount;
    KeepLarger(sceneDiagonal, other.sceneDiagonal);
    KeepLarger(maxPartVolume, other.maxPartVolume);
    KeepLarger(medianPartVolume, other.medianPartVolume);
    KeepLarger(spareA, other.spareA);
    KeepLarger(spareB, other.spareB);
    KeepLarger(spareC, other.spareC);
    KeepLarger(spareD, other.spareD);
    spareFlag = spareFlag || other.spareFlag;
}

OvraModelPart OvraModelPart::fromShape(const TopoDS_Shape& shape, const std::string& name)
{
    OvraModelPart part;
    part.name = name;
    part.shape = shape;
    // A null shape returns with a void box, zero volume and area, and a default centroid.
    if (shape.IsNull())
        return part;
    BRepBndLib::Add(shape, part.box, Standard_True);
    GProp_GProps volumeProps;
    BRepGProp::VolumeProperties(shape, volumeProps, Standard_False, Standard_False, Standard_False);
    part.volume = volumeProps.Mass();
    part.centroid = volumeProps.CentreOfMass();
    GProp_GProps surfaceProps;
    BRepGProp::SurfaceProperties(shape, surfaceProps, Standard_False, Standard_False);
    part.surfaceArea = surfaceProps.Mass();
    return part;
}

const char* OvraCollisionResult::stateToString(State state)
{
    switch (state) {
    case Clear:
        return "Clear";
    case Contact:
        return "Contact";
    case Intersect:
        return "Intersect";
    case Containment:
        return "Containment";
    }
    // Reached for any stored value outside the four enumerators.
    return "Unknown";
}
