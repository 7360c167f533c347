#pragma once
// The text a caught OpenCASCADE exception is reported with.

#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include <string>

namespace ovra::sat {

// The exception's message, or its class name when it carries none, so that a refusal never
// reads as success.
inline std::string failureText(const Standard_Failure& failure)
{
    const char* message = failure.GetMessageString();
    if (message != nullptr && *message != '\0')
        return message;
    return failure.DynamicType()->Name();
}

} // namespace ovra::sat
