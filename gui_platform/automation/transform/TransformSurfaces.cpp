// The transform bodies of the surface construction.
#include "TransformFrame.h"

const TransformBodyTable& transformSurfaceBodies()
{
    static const TransformBodyTable table;
    return table;
}
