// The transform bodies of the surface healing.
#include "TransformFrame.h"

const TransformBodyTable& transformHealingBodies()
{
    static const TransformBodyTable table;
    return table;
}
