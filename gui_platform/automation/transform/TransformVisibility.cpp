// The transform bodies of the visibility, transparency and colour.
#include "TransformFrame.h"

const TransformBodyTable& transformVisibilityBodies()
{
    static const TransformBodyTable table;
    return table;
}
