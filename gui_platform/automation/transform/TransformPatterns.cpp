// The transform bodies of the patterns.
#include "TransformFrame.h"

const TransformBodyTable& transformPatternBodies()
{
    static const TransformBodyTable table;
    return table;
}
