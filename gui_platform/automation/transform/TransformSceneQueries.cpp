// The transform bodies of the scene, selection and group queries.
#include "TransformFrame.h"

const TransformBodyTable& transformSceneQueryBodies()
{
    static const TransformBodyTable table;
    return table;
}
