// The transform bodies of the solid features.
#include "TransformFrame.h"

const TransformBodyTable& transformSolidFeatureBodies()
{
    static const TransformBodyTable table;
    return table;
}
