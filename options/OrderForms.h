#pragma once
// The five layout-only order forms: foreign exchange, the Hong Kong, London and Tokyo
// exchanges and mutual funds. Each lays out an order-entry form with no order function: its
// controls have no handlers, it subscribes to nothing, receives no messages and sends nothing.
// They open from layouts, their default-layout keys and "ファイル > 開く"; their menu items stay
// grayed. A window changes only its font and its always-on-top state.
//
// Documents: the forex, Hong Kong, London and Tokyo files are one 32-bit int (always on top);
// the mutual-fund file is empty. A file with anything else is refused whole and the window
// starts from the defaults; saves go through a temporary file.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Types.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"

// ---- documents ------------------------------------------------------------------------------

// The document of the forms that keep their always-on-top flag.
class COrderFormDoc : public CDataWindowDoc {
public:
    ~COrderFormDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    int32_t m_AlwaysOnTop = 0;

protected:
    // `what`: how a refusal names the file ("a forex").
    explicit COrderFormDoc(const char* what);

private:
    const char* m_What;
};

class CStockBoxForexViewDoc : public COrderFormDoc {
public:
    CStockBoxForexViewDoc() : COrderFormDoc("a forex") {}
};
class CStockBoxHKEViewDoc : public COrderFormDoc {
public:
    CStockBoxHKEViewDoc() : COrderFormDoc("an HKE") {}
};
class CStockBoxLSEViewDoc : public COrderFormDoc {
public:
    CStockBoxLSEViewDoc() : COrderFormDoc("an LSE") {}
};
class CStockBoxTSEViewDoc : public COrderFormDoc {
public:
    CStockBoxTSEViewDoc() : COrderFormDoc("a TSE") {}
};

// Holds nothing; its file is empty.
class CStockBoxMutualFundsViewDoc : public CDataWindowDoc {
public:
    CStockBoxMutualFundsViewDoc();
    void Serialize(pf::Archive& ar) override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
};

// ---- views ----------------------------------------------------------------------------------

// One control of a form and its place in a client area (left, top, right, bottom in pixels).
// The created forms make their controls from these, in this order; ids may repeat.
struct OrderFormControl {
    pf::UINT id = 0;
    pf::ControlKind kind = pf::ControlKind::Static;
    std::string text;
    uint32_t style = 0;
    pf::RECT rect{};
    std::vector<std::string> items;   // a list's choices, in their order
};

class COrderFormView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    struct FormInfo {
        pf::UINT formId;
        WindowKind kind;
        pf::UINT contextMenu;
        pf::UINT fontCommand;
        pf::UINT colorCommand;
        pf::UINT topMostCommand;     // 0: none (and no registry slot: the window only counts)
        bool createsControls;        // else the form template holds them
        bool layoutOnceInitialised;  // sizes before the initial update keep the template's places
    };

    explicit COrderFormView(const FormInfo& info);
    ~COrderFormView() override;

    // The form's controls at a client size of w x h.
    virtual std::vector<OrderFormControl> Layout(int w, int h) const = 0;
    // Moves every control to its place at the current client size.
    void LayoutControls();

    const FormInfo& Info() const { return m_Info; }
    bool IsInitialised() const { return m_bInitialised != 0; }
    // The controls the window made, in Layout order (empty for the template forms).
    const std::vector<std::unique_ptr<pf::Wnd>>& CreatedControls() const { return m_Created; }
    const pf::Font& GetFormFont() const { return m_Font; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnDestroy() override;

    // The controls the font command gives the chosen font.
    virtual std::vector<pf::UINT> FontTargets() const = 0;
    // After the always-on-top flag is taken: list and spin set-up of each form.
    virtual void SetUpControls() {}

private:
    bool OnFontCommand(pf::UINT id);
    bool OnColorCommand(pf::UINT id);
    bool OnTopMostCommand(pf::UINT id);
    void CreateControls();

    FormInfo m_Info;
    std::vector<std::unique_ptr<pf::Wnd>> m_Created;
    pf::Font m_Font;
    int32_t m_bInitialised = 0;
    bool m_bCounted = false;
};

// The Hong Kong and Tokyo forms: the template's controls, laid out once initialised.
class CExchangeFormView : public COrderFormView {
public:
    std::vector<OrderFormControl> Layout(int w, int h) const override;
    static std::vector<OrderFormControl> ExchangeLayout(int w, int h);

protected:
    using COrderFormView::COrderFormView;
    std::vector<pf::UINT> FontTargets() const override;
    void SetUpControls() override;
    // The time-in-force choices of the form.
    virtual std::vector<std::string> TifItems() const = 0;
};

class CStockBoxHKEView : public CExchangeFormView {
public:
    CStockBoxHKEView();

protected:
    std::vector<std::string> TifItems() const override;
};

class CStockBoxTSEView : public CExchangeFormView {
public:
    CStockBoxTSEView();

protected:
    std::vector<std::string> TifItems() const override;
};

class CStockBoxForexView : public COrderFormView {
public:
    CStockBoxForexView();
    std::vector<OrderFormControl> Layout(int w, int h) const override;
    static std::vector<OrderFormControl> ForexLayout(int w, int h);

protected:
    std::vector<pf::UINT> FontTargets() const override;
};

class CStockBoxLSEView : public COrderFormView {
public:
    CStockBoxLSEView();
    std::vector<OrderFormControl> Layout(int w, int h) const override;
    static std::vector<OrderFormControl> LondonLayout(int w, int h);

protected:
    std::vector<pf::UINT> FontTargets() const override;
    void SetUpControls() override;
};

class CStockBoxMutualFundsView : public COrderFormView {
public:
    CStockBoxMutualFundsView();
    std::vector<OrderFormControl> Layout(int w, int h) const override;
    static std::vector<OrderFormControl> MutualFundsLayout(int w, int h);

protected:
    std::vector<pf::UINT> FontTargets() const override;
};

// Gives the five kinds their document, frames and view.
void RegisterOrderFormKinds();
