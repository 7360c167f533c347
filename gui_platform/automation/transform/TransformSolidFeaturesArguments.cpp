// The key rows of the solid features transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::solidFeatures()
{
    return {};
}
