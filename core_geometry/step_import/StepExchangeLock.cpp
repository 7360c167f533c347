/*
 * Returns the STEP readers' own mutex, so readers and exporters share one lock.
 */
#include "StepExchangeLock.h"

#include "StepReadSupport.h"

std::mutex& StepExchangeMutex()
{
    return ovra_step_import::StepReadMutex();
}
