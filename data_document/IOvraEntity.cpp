#include "IOvraEntity.h"

// Starts at 1, so the first shape entity reads 2.
int IOvraEntity::m_ID = 1;
