#pragma once
// What the STEP readers share: the process-wide lock around every read through the exchange
// library's STEP readers, the application log, and label names as UTF-8.

#include <TDF_Label.hxx>

#include <mutex>
#include <string>

namespace ovra_step_import {

// Held for the whole of every read (XCAF, plain, CAF, assembly items): the readers share the
// exchange library's process-wide parameters, and the XCAF read rewrites the assembly tree.
std::mutex& StepReadMutex();

// One line of the application log.
void LogStepRead(const std::string& text);

// The label's name attribute as UTF-8; empty without one.
std::string LabelNameUtf8(const TDF_Label& label);

} // namespace ovra_step_import
