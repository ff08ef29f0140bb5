// A fresh folder per test, removed afterwards (tests run in parallel processes).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/String.h"

class FTempDir {
public:
    FTempDir() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "icebound-core-XXXXXX").string();
        Path = FString(mkdtemp(Pattern.data()) ? Pattern : std::string());
    }
    ~FTempDir() {
        std::error_code Error;
        std::filesystem::remove_all(std::string(Path), Error);
    }
    // Path + "/" + Name
    FString operator/(const char* Name) const { return Path + "/" + Name; }
    FString Path;
};
