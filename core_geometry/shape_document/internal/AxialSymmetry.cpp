#include "AxialSymmetry.h"

#include "SolidPrimitiveSupport.h"

#include <gp.hxx>

namespace ovra_solid {

AxialImage ImageAboutWorldZ(const gp_Trsf& trsf, bool fullSection, bool fullSweep, bool roundWhenWhole)
{
    AxialImage image;
    if (fullSection && fullSweep && roundWhenWhole) {
        image.expressible = true;
        return image;
    }
    const gp_Dir z = ImageOf(gp::DZ(), trsf);
    const bool up = SameDirection(z, gp::DZ());
    const bool down = SameDirection(z, gp::DZ().Reversed());
    if (!up && !down)
        return image;
    if (!fullSweep) {
        // The sector starts at world X and runs towards world Y: both must stay in place.
        if (!SameDirection(ImageOf(gp::DX(), trsf), gp::DX()) || !SameDirection(ImageOf(gp::DY(), trsf), gp::DY()))
            return image;
    }
    image.expressible = true;
    image.flipSection = down;
    return image;
}

} // namespace ovra_solid
