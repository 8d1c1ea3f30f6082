#pragma once
// Options of a test program's own run (--name=value) that a test hands to a second run of
// the program it starts; GoogleTest leaves options it does not know in the arguments.
#include <gtest/gtest.h>

#include <string>

namespace testargs {

// The value of --name=value, or empty when the run was not given it.
inline std::string value(const char* name)
{
    const std::string prefix = std::string("--") + name + "=";
    for (const std::string& a : ::testing::internal::GetArgvs())
        if (a.rfind(prefix, 0) == 0)
            return a.substr(prefix.size());
    return {};
}

} // namespace testargs
