#pragma once

#include <filesystem>
#include <string>

// A program of this build, from its path relative to the folder of the test or benchmark that runs:
// the compile lines then name no build folder, so a clone elsewhere hits the compiler cache.
inline std::string builtProgram(const char* relativePath)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / relativePath).string();
}
