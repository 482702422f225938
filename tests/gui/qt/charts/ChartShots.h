#pragma once
// Where the chart presenter tests save their pictures: <build>/artifacts/gui/<folder>, or under
// KV_ARTIFACTS_DIR when the environment names one.
#include <cstdlib>
#include <filesystem>

#include "tests/gui/qt/controls_fixture.h"

namespace chartshots {

inline std::filesystem::path ArtifactsDir(const char* folder) {
    const char* dir = std::getenv("KV_ARTIFACTS_DIR");
    const std::filesystem::path root = dir != nullptr && *dir != '\0' ? dir : KV_ARTIFACTS_DIR;
    return root / "gui" / folder;
}

// One application for the whole program: its tests share the process, and Qt allows one.
using qtctl::App;

}  // namespace chartshots
