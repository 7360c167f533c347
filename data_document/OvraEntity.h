/*
 * An entity type that adds no members to IOvraEntity and defaults its constructor, copy operations
 * and destructor.
 */
#pragma once

#include "IOvraEntity.h"

class OVRA_DATA_DOCUMENT_EXPORT OvraEntity : public IOvraEntity
{
public:
    OvraEntity() = default;
    OvraEntity(const OvraEntity& other) = default;
    OvraEntity& operator=(const OvraEntity& other) = default;
    ~OvraEntity() override = default;
};
