// The transform bodies of the sweeps and lofts.
#include "TransformFrame.h"

const TransformBodyTable& transformSweepLoftBodies()
{
    static const TransformBodyTable table;
    return table;
}
