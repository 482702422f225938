#pragma once
// Where the chart presenter tests save their pictures: <build>/artifacts/gui/<folder>, or under
// KV_ARTIFACTS_DIR when the environment names one.
#include <QApplication>
#include <cstdlib>
#include <filesystem>

namespace chartshots {

inline std::filesystem::path ArtifactsDir(const char* folder) {
    const char* dir = std::getenv("KV_ARTIFACTS_DIR");
    const std::filesystem::path root = dir != nullptr && *dir != '\0' ? dir : KV_ARTIFACTS_DIR;
    return root / "gui" / folder;
}

// One application for the whole program: its tests share the process, and Qt allows one.
inline QApplication* App() {
    static QApplication* app = []() -> QApplication* {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_gui_qt_charts";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

}  // namespace chartshots
