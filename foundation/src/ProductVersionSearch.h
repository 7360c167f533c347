#pragma once
// The search for "version.txt" from a given folder upwards; the public functions start it
// in the program's folder.

#include "OvraProductVersion.h"

#include <QStringList>

namespace ovra_foundation {

// Candidate files in search order: "version.txt" then "NewVersion/version.txt" in the start
// folder and in up to nine folders above it. No candidates for an empty start folder.
QStringList VersionCandidateFiles(const QString& startFolder);

// The first existing candidate read as a version file; the defaults when none exists.
OvraProductVersionInfo LoadProductVersionInfoFrom(const QString& startFolder);

} // namespace ovra_foundation
