#pragma once
// Named properties an entity may carry.

#include "ovra_data_document_export.h"

#include <map>
#include <memory>
#include <string>

class OVRA_DATA_DOCUMENT_EXPORT PropertyContainer
{
public:
    using PropertyMap = std::map<std::string, std::shared_ptr<std::string>>;

protected:
    PropertyMap m_Properties;
};
