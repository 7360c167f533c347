// The transform bodies of the rigid transforms, copy, extrude and revolve.
#include "TransformFrame.h"

const TransformBodyTable& transformRigidBodies()
{
    static const TransformBodyTable table;
    return table;
}
