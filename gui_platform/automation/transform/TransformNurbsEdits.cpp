// The transform bodies of the NURBS and face edits.
#include "TransformFrame.h"

const TransformBodyTable& transformNurbsEditBodies()
{
    static const TransformBodyTable table;
    return table;
}
