#pragma once
// How a similarity acts on a solid of revolution about the world Z axis (sphere, torus) whose
// stored parameters cannot hold a frame: whether the image can be written as the same kind
// of solid with the pole axis still along +Z, and whether the lower and upper bounds of its
// section must swap sides (the image of +Z is -Z).

#include <gp_Trsf.hxx>

namespace ovra_solid {

struct AxialImage
{
    bool expressible = false;
    bool flipSection = false;
};

// fullSection: the section (latitude band / tube arc) is complete; fullSweep: the sweep about
// the axis is complete; roundWhenWhole: the complete solid looks the same from every
// direction (a whole sphere, not a torus).
AxialImage ImageAboutWorldZ(const gp_Trsf& trsf, bool fullSection, bool fullSweep, bool roundWhenWhole);

} // namespace ovra_solid
