// The transform bodies of the material, enabled state and display mode.
#include "TransformFrame.h"

const TransformBodyTable& transformDisplayAttributeBodies()
{
    static const TransformBodyTable table;
    return table;
}
