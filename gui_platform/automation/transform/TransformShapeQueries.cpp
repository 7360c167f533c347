// The transform bodies of the shape queries and shape equivalence.
#include "TransformFrame.h"

const TransformBodyTable& transformShapeQueryBodies()
{
    static const TransformBodyTable table;
    return table;
}
