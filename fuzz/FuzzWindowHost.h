#pragma once
// A program frame with one window of a kind open, for the fuzz targets that feed a window. Made
// once per process and kept: the window model's per-thread state goes before statics would.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

struct FuzzWindowHost {
    pf::MessageLoop loop;
    std::unique_ptr<pf::DocWinApp> app;
    std::unique_ptr<pf::MDIFrameWnd> main;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    CFormViewUpdateWnd* window = nullptr;   // null when the kind did not open

    // `name` names the working folder and the settings key; `titleId` is a string id no table
    // uses, for the frame's title; `registerKinds` gives the kind its factories.
    FuzzWindowHost(const std::string& name, pf::UINT titleId, void (*registerKinds)(), WindowKind kind) {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("kv_fuzz_" + name + "_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        fs::current_path(dir);
        res::RegisterAll();
        pf::SetRegistryKey("Fuzz" + name, dir.string());
        static const std::string titleText = name;   // the table keeps a view of it
        const pf::StringEntry title[] = {{titleId, titleText}};
        pf::RegisterStrings(title);
        app = std::make_unique<pf::DocWinApp>("Fuzz" + name);
        main = std::make_unique<pf::MDIFrameWnd>();
        main->LoadFrame(titleId, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 800, 600});
        app->m_pMainWnd = main.get();
        responder = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ResetWindowRegistries((dir / "GeneralFile.ini").string());
        registerKinds();
        RegisterWindowKindTemplates(false);
        OpenNewWindow(GetWindowKindInfo(kind).kindName);
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        window = reg.WindowAtLocked(0);
    }
};
