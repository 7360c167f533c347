// The transform bodies of the curve edits: offset, extend and trim.
#include "TransformFrame.h"

const TransformBodyTable& transformCurveEditBodies()
{
    static const TransformBodyTable table;
    return table;
}
