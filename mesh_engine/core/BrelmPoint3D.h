#pragma once
#include "BrelmGeometryTypes.h"
