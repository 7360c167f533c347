#pragma once
// Helpers of the background jobs beside the automation service (TirvelAutomationJobs.cpp).

#include "ovra_gui_platform_export.h"

#include "TirvelJobRegistry.h"

#include <QString>

#include <functional>

// The outcome of a job that stopped at a cancellation check: "CANCELLED" with the message
// (or "Job cancelled." when it is empty), no data.
OVRA_GUI_PLATFORM_EXPORT TirvelJobRegistry::JobOutcome cancelledOutcome(const QString& message);

// The test delay of "TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS" (milliseconds; decimal, 0x
// hexadecimal or 0 octal): slept in slices of at most 50 ms with the probe asked before each
// slice and once after the last. True as soon as the probe answers true; false at once,
// without asking the probe, when the variable is unset, not a number or below 1.
OVRA_GUI_PLATFORM_EXPORT bool waitTestBackgroundJobDelay(const std::function<bool()>& isCancelled);
