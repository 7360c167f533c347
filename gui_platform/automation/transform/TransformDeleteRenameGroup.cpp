// The transform bodies of the delete, rename and group.
#include "TransformFrame.h"

const TransformBodyTable& transformDeleteRenameGroupBodies()
{
    static const TransformBodyTable table;
    return table;
}
