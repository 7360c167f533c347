#pragma once
// The rebuild functions that features restored from a project get back by their kind, for the
// kinds that start their rebuild from the shapes on their input labels: the record lists those
// labels and the document keeps their shapes, so the rebuild runs as in the session that made
// the feature; a record without them refuses with the text of a feature whose source shape was
// not saved.

#include "FeatureHistoryItem.h"
#include "ovra_gui_platform_export.h"

#include <cstddef>

// Writes "This feature cannot be rebuilt: its source shape was not saved with the project." at
// level 2 and answers false: for a restored feature that lacks what its rebuild starts from.
OVRA_GUI_PLATFORM_EXPORT bool RefuseUnsavedSource();

// `rebuild` behind a check of the feature recorded at the label: a record that lists fewer than
// `inputs` input labels, or whose first `inputs` labels hold no shape any more, refuses through
// RefuseUnsavedSource instead of doing nothing in silence.
OVRA_GUI_PLATFORM_EXPORT FeatureRebuildFunc RestoredInputRebuild(std::size_t inputs, FeatureRebuildFunc rebuild);
