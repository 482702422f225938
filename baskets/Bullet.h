#pragma once
// The bullet window CBullet: bullet orders (kind 'B', route "BULL") and the bullet shares the
// server granted. Three lists — the bullet orders still open, the outcome of finished ones and
// the current bullet shares per symbol — and the exposure of the bullet positions (12 % of
// their value at the last prices).
//
// Intake: the trade engine's bullet messages (4: a symbol's shares changed; 5: an open bullet
// order; 6: a finished one), trades and Level I of the bullet positions' symbols (for the
// exposure), the server lock and the end of the log-in data, which refills the lists. The ring
// keeps the engine's messages and the log-in end whatever the load (only quotes may be dropped).
//
// Threading: OnServerMessage runs on the dispatcher's or the engine's thread and only copies into
// the ring; everything else runs on the user-interface thread, which drains the ring on
// WM_SERVER_DATA once the window is ready. The working orders, the bullet positions and the share
// map are read through their own locked calls.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"

class CBulletDoc;
struct CBulletOrderEvent;
namespace pf { class CmdUI; }

class CBullet : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = CMessageRing::kCapacityBullet;
    static constexpr const char* kKindName = "Bullet";   // the document's file name: "Bullet<n>.bul"
    static constexpr const char* kExtension = ".bul";
    static constexpr const char* kRoute = "BULL";
    static constexpr size_t kMaxTypedSymbol = 59;
    static constexpr size_t kMaxSymbol = 60;
    static constexpr size_t kMaxPriceText = 30;
    static constexpr size_t kMaxCellText = 63;
    static constexpr size_t kIdCompareChars = 35;
    static constexpr const char* kNoSymbolText = "シンボルを入力してください";
    // Another bullet window changed the engine's exposure: show it anew.
    static constexpr pf::UINT WM_BULLET_EXPOSURE = pf::WM_USER + 1653;

    // Columns of the order lists and of CURRENT BULLETS.
    enum OrderColumn { kColStatus, kColSymbol, kColShares, kColTime, kColText, kColId, kOrderColumns };
    enum BulletColumn { kColAvailable = 2, kColLocked, kBulletColumns };

    CBullet();
    ~CBullet() override;

    CBulletDoc* GetBulletDoc() const;

    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- the lists (user-interface thread) ----
    void FillLists();
    void UpdateCurrentBullet(std::string_view symbol);
    void UpdateOpenOrder(const CBulletOrderEvent& e);
    void AddOrderOutcome(const CBulletOrderEvent& e);
    void UpdateExposure();
    // One message as the ring hands it over (public for the tests and the fuzz target).
    void HandleFrame(const char* message, int length);
    bool IsReady() const { return ready_.load(); }
    const std::shared_ptr<CMessageRing>& Ring() const { return ring_; }

    // ---- commands ----
    void OnSend();
    void OnAlwaysOnTop();
    void PrepareContextMenu(pf::Menu& popup) const;
    void RecalcLayout(int cx, int cy);

    std::string ControlText(int id) const;
    void SetControlText(int id, std::string_view text);

    CSymbolEdit symbolEdit;
    CColorListCtrl openList, outcomeList, bulletList;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnExposureChanged(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    bool RefusesSend();
    void ErrorBox(const std::string& text);
    void SetupLists();
    void ApplyLastPrice(std::string_view symbol, std::string_view priceText);
    void Drain();

    std::shared_ptr<CMessageRing> ring_;
    std::atomic<bool> ready_{false};
};
