#pragma once
// What the STEP readers share: the process-wide lock around every read through the exchange
// library's STEP readers, the application log, and label names as UTF-8.

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>
#include <TDF_Label.hxx>

class STEPCAFControl_Reader;

#include <mutex>
#include <string>

namespace ovra_step_import {

// Held for the whole of every read (XCAF, plain, CAF, assembly items): the readers share the
// exchange library's process-wide parameters, and the XCAF read rewrites the assembly tree.
std::mutex& StepReadMutex();

// Whether the file the reader read loaded without failures (syntax errors, unresolved or
// mistyped references). On a broken entity graph the exchange library's walk for sub-shape
// names recurses without end, so those names are read only from clean files.
bool LoadedCleanly(STEPCAFControl_Reader& reader);
// Switches the process-wide reading of sub-shape names (a parameter the library may lack);
// under the read lock.
void SetSubShapeNames(bool on);

// One line of the application log.
void LogStepRead(const std::string& text);

// The label's name attribute as UTF-8; empty without one.
std::string LabelNameUtf8(const TDF_Label& label);

// The name of the STEP entity a shape was transferred from: a representation item's or a
// representation's name, else the name (or id) of a product, of a product definition's
// product or of a product definition relationship (or its description); a single blank counts
// as no name. Empty for anything else.
std::string StepEntityName(const Handle(Standard_Transient)& entity);

} // namespace ovra_step_import
