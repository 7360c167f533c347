// The key rows of the visibility, transparency and colour transforms.
#include "TransformArgumentRows.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::visibility()
{
    return {};
}
