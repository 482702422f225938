// Symbols that reach a stock box from outside (link groups, drops, the local link server, the
// symbol field) become subscription keys and request frames: whatever the key, every frame
// the box queues for the server is one whole SOH..ETX frame, and the box keeps no key that a
// frame could not hold.
// link: stockbox
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"

namespace {

struct Harness {
    pf::MessageLoop loop;
    std::unique_ptr<pf::DocWinApp> app;
    std::unique_ptr<pf::MDIFrameWnd> main;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    CStockBox* box = nullptr;

    Harness() {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("kv_fuzz_box_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        fs::current_path(dir);
        res::RegisterAll();
        pf::SetRegistryKey("FuzzBox", dir.string());
        static const pf::StringEntry title[] = {{31790, "Box"}};
        pf::RegisterStrings(title);
        app = std::make_unique<pf::DocWinApp>("FuzzBox");
        main = std::make_unique<pf::MDIFrameWnd>();
        main->LoadFrame(31790, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 800, 600});
        app->m_pMainWnd = main.get();
        responder = std::make_unique<pf::ScopedModalResponder>(
            [](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ResetWindowRegistries((dir / "GeneralFile.ini").string());
        RegisterStockBoxKind();
        RegisterWindowKindTemplates(false);
        OpenNewWindow("Stocks");
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        pf::CsGuard g(reg.Lock());
        box = dynamic_cast<CStockBox*>(reg.WindowAtLocked(0));
    }
};

void CheckQueue() {
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        const std::string f(slot.text, static_cast<size_t>(slot.length));
        FUZZ_CHECK(f.size() >= 2 && f.front() == '\x01' && f.back() == '\x03');
        for (size_t i = 1; i + 1 < f.size(); ++i) FUZZ_CHECK(f[i] != '\x01' && f[i] != '\x03' && f[i] != '\0');
        g_MainSendQueue.Pop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.box == nullptr || size == 0) return 0;
    const int32_t type = data[0] % 4;
    const std::string key(reinterpret_cast<const char*>(data + 1), size - 1);
    if (type == 3) h.box->SetSymbol(key.c_str(), 0);
    else h.box->ReceiveLinkedSymbol(key.c_str(), type);
    CheckQueue();
    const std::string kept = h.box->GetSymbolKey();
    FUZZ_CHECK(kept.empty() || CStockBox::IsUsableSymbolKey(kept));
    return 0;
}
