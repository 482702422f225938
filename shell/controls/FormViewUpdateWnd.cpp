#include "shell/controls/FormViewUpdateWnd.h"

#include <mutex>

#include "platform/ui/Resource.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/WindowRegistry.h"

void RegisterFormViewUpdateWndTemplate() {
    static std::mutex mu;
    std::lock_guard<std::mutex> guard(mu);
    if (pf::FindDialogTemplate(IDD_FORMVIEWUPDATEWND) != nullptr) return;
    pf::DialogTemplate form;
    form.id = IDD_FORMVIEWUPDATEWND;
    form.isForm = true;
    form.rect = {0, 0, 186, 95};
    pf::ControlTemplate label;
    label.id = pf::IDC_STATIC;
    label.kind = pf::ControlKind::Static;
    label.text = "Data window";
    label.rect = {24, 42, 138, 8};
    form.controls.push_back(std::move(label));
    pf::RegisterDialog(std::move(form));
}

CFormViewUpdateWnd::CFormViewUpdateWnd() : pf::FormView(IDD_FORMVIEWUPDATEWND) {
    RegisterFormViewUpdateWndTemplate();
}

CFormViewUpdateWnd::CFormViewUpdateWnd(pf::UINT templateId) : pf::FormView(templateId) {}

CFormViewUpdateWnd::~CFormViewUpdateWnd() {
    // Normally gone in OnDestroy already; a window never created as a window leaves here.
    UnregisterFromKind();
}

pf::LRESULT CFormViewUpdateWnd::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    return pf::FormView::WindowProc(message, wParam, lParam);
}

int32_t CFormViewUpdateWnd::QueryHook(int32_t, int32_t) { return 0; }
void CFormViewUpdateWnd::RedrawChart() {}
void CFormViewUpdateWnd::NotifyHook(int32_t, int32_t) {}
int32_t CFormViewUpdateWnd::SetSymbol(const char*, int32_t) { return 1; }
void CFormViewUpdateWnd::CancelSymbolEntry() {}
int16_t CFormViewUpdateWnd::GetHookState() { return 0; }
void CFormViewUpdateWnd::OnServerMessage(const char*, short*, int32_t) {}
void CFormViewUpdateWnd::ReceiveLinkedSymbol(const char*, int32_t) {}
void CFormViewUpdateWnd::RecalcChartLayout() {}
void CFormViewUpdateWnd::ApplyChartColors(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t) {}
void CFormViewUpdateWnd::ApplyChartFlags(int32_t, int32_t) {}
void CFormViewUpdateWnd::ApplyChartFonts(const char*, int32_t, int32_t, int32_t, const char*, int32_t, int32_t,
                                         int32_t) {}
void CFormViewUpdateWnd::OnOrderUpdate(COrderTicket*, int32_t) {}

bool CFormViewUpdateWnd::RegisterInKind(WindowKind kind) {
    CWindowRegistry& reg = GetWindowRegistry(kind);
    if (m_pRegistry == &reg && m_nRegistrySlot >= 0) return true;
    UnregisterFromKind();
    const int slot = reg.Register(this);
    if (slot < 0) return false;
    m_pRegistry = &reg;
    m_nRegistrySlot = slot;
    return true;
}

bool CFormViewUpdateWnd::RegisterInKindOrClose(WindowKind kind) {
    if (RegisterInKind(kind)) return true;
    if (pf::FrameWnd* frame = GetParentFrame())
        frame->PostMessage(pf::WM_CLOSE);
    else
        PostMessage(pf::WM_CLOSE);
    return false;
}

void CFormViewUpdateWnd::UnregisterFromKind() {
    if (m_pRegistry != nullptr && m_nRegistrySlot >= 0) m_pRegistry->Unregister(m_nRegistrySlot, this);
    m_pRegistry = nullptr;
    m_nRegistrySlot = -1;
}

void CFormViewUpdateWnd::OnDestroy() {
    UnregisterFromKind();
    pf::FormView::OnDestroy();
}
