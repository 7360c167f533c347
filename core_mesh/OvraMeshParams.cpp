/*
 * Defaults: a quiet, repaired, optimised surface mesh of size 5.
 */
#include "OvraMeshParams.h"

OvraMeshParams::OvraMeshParams()
    : elementSize(5.0),
      minSize(0.5),
      maxSize(50.0),
      volume(false),
      repair(true),
      optimize(true),
      verbose(false),
      refineLevels(5)
{
}
