#pragma once
// Base of the GUI's handles on document objects: a name, identifiers and the
// process-wide entity counter.

#include "ovra_data_document_export.h"

#include <string>

class OVRA_DATA_DOCUMENT_EXPORT IOvraEntity
{
public:
    IOvraEntity() = default;
    IOvraEntity(const IOvraEntity& other) = default;
    IOvraEntity& operator=(const IOvraEntity& other) = default;
    virtual ~IOvraEntity() = default;

    virtual void SetName(const std::string& name) { m_Name = name; }
    // Identifiers are drawn from the shared counter; an entity keeps none of its own.
    virtual void SetID(int) {}
    virtual void SetUniqueID(int uniqueId) { m_UniqueID = uniqueId; }

    // The counter's current value: right after the n-th shape entity has been built it
    // is n + 1, and the core document keys that entity with it at that moment.
    int GetID() const { return m_ID; }
    const std::string& GetName() const { return m_Name; }
    int GetUniqueID() const { return m_UniqueID; }

protected:
    int m_UniqueID = 0;
    std::string m_Name;

    // Grows by one with every shape entity built from a label, a shape or nothing;
    // never decreases. GUI thread only.
    static int m_ID;
};
