#include "StepReadSupport.h"

#include "OvraDebugLogFile.h"

#include <TCollection_AsciiString.hxx>
#include <TDataStd_Name.hxx>

namespace ovra_step_import {

std::mutex& StepReadMutex()
{
    static std::mutex mutex;
    return mutex;
}

void LogStepRead(const std::string& text)
{
    OvraDebugLogFile::GetInstance()->dumpToFile(text);
}

std::string LabelNameUtf8(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name))
        return std::string();
    // No replacement character: the conversion writes UTF-8.
    return TCollection_AsciiString(name->Get()).ToCString();
}

} // namespace ovra_step_import
