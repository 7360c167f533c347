// The transform bodies of the primitive edits.
#include "TransformFrame.h"

const TransformBodyTable& transformPrimitiveEditBodies()
{
    static const TransformBodyTable table;
    return table;
}
