/*
 * Hands out successive numbers from one static counter shared by all callers.
 */
#include "SarnNameIndexMgr.h"

int SarnNameIndexMgr::m_gIndex = 0;

int SarnNameIndexMgr::GetGlobeIndex()
{
    return m_gIndex++;
}
