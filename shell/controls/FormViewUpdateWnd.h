#pragma once
// CFormViewUpdateWnd: the base of every data window. A form view with thirteen virtual hooks
// through which the dispatcher, the trade engine, the symbol edit, the window links and
// drag-and-drop reach any data window without knowing its class. A hook that a window does not
// override does nothing or returns its default.
//
// Registration: a window of a registering kind calls RegisterInKindOrClose(kind) in its
// OnCreate (after the base); when no slot below the kind's limit is free the window takes none
// and its frame is closed at once (a posted WM_CLOSE), so it never holds another window's slot
// and is never reached by a registry walk. The base's OnDestroy leaves the registry, so a window that overrides OnDestroy stops its worker first
// and then calls the base. Leaving in OnDestroy rather than in the destructor matters: the
// registry's walkers call virtual hooks, which must never reach a half-destroyed window.
//
// Threading: the window itself belongs to the user-interface thread; OnServerMessage is called
// on the producer's thread (dispatcher, trade engine) with a registry or subscription lock held
// and must only copy the message into the window's ring.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Types.h"
#include "platform/ui/doc/View.h"

class CDataWindowDoc;
class COrderTicket;
class CWindowRegistry;
namespace pf { class Menu; }
enum class WindowKind : int;

// The placeholder form (one static text) of the base's default constructor.
inline constexpr pf::UINT IDD_FORMVIEWUPDATEWND = 227;

// Registers the placeholder form 227 unless a form of that id is registered already (the
// resources may hold it). Called by the default constructor; harmless to call again.
void RegisterFormViewUpdateWndTemplate();

class CFormViewUpdateWnd : public pf::FormView {
public:
    // Form 227, the placeholder; only for the base itself.
    CFormViewUpdateWnd();
    // The derived window's form; every derived window uses this one.
    explicit CFormViewUpdateWnd(pf::UINT templateId);
    ~CFormViewUpdateWnd() override;

    // Only the framework's window procedure; the chart windows call it from their own.
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;

    // ---- the thirteen hooks, in their slot order ----
    // 1. Returns 0.
    virtual int32_t QueryHook(int32_t a, int32_t b);
    // 2. Chart windows: drop their cached pictures and repaint.
    virtual void RedrawChart();
    // 3.
    virtual void NotifyHook(int32_t a, int32_t b);
    // 4. A symbol key and its instrument type (0 stock, 1 option, 2 futures); 1 when the window
    //    took the symbol. The default takes it.
    virtual int32_t SetSymbol(const char* symbolKey, int32_t instrumentType);
    // 5. Esc in the symbol edit.
    virtual void CancelSymbolEntry();
    // 6. Returns 0.
    virtual int16_t GetHookState();
    // 7. A message (not NUL-terminated), a pointer to its length in bytes and its source
    //    (0 main server or internal message, 1 option server). Filter and copy into the ring.
    virtual void OnServerMessage(const char* message, short* length, int32_t source);
    // 8. A symbol passed by a link group, a drop or the local link server.
    virtual void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType);
    // 9. Chart windows: recompute plot and axis rectangles.
    virtual void RecalcChartLayout();
    // 10. Ten colours and settings.
    virtual void ApplyChartColors(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                  int32_t v6, int32_t v7, int32_t v8, int32_t v9, int32_t v10);
    // 11.
    virtual void ApplyChartFlags(int32_t a, int32_t b);
    // 12. Two fonts: face name, height, weight and style each.
    virtual void ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                                 const char* face2, int32_t height2, int32_t weight2, int32_t style2);
    // 13. An order and the trade engine's action code.
    virtual void OnOrderUpdate(COrderTicket* order, int32_t action);

    // ---- saving ----
    // Before a layout stores the window's document: what the user typed that the document
    // keeps goes into it. A field whose text does not convert is not taken (the document keeps
    // its last good value) and its name is added to `notTaken`. The base has no such field.
    virtual void TakeTypedFields(std::vector<std::string>& notTaken);

    // ---- registry membership ----
    // Takes the first free slot below the kind's limit; false (and no slot) when there is none.
    bool RegisterInKind(WindowKind kind);
    // RegisterInKind; when it fails, posts WM_CLOSE to the parent frame (or to the window
    // itself without one) and returns false. For OnCreate, which then still returns 0.
    bool RegisterInKindOrClose(WindowKind kind);
    // Leaves the registry (also done by OnDestroy and, as a last resort, the destructor).
    void UnregisterFromKind();
    // The slot held, -1 when none.
    int GetRegistrySlot() const { return m_nRegistrySlot; }
    CWindowRegistry* GetRegistry() const { return m_pRegistry; }

    void OnDestroy() override;

    // ---- window links ----
    // Given at construction: unique among the windows alive at one time, never -1 or 0.
    int32_t GetLinkId() const { return m_nLinkId; }
    // The live data window with this link id, or null. The pointer is only safe to use on the
    // user-interface thread, where windows are destroyed.
    static CFormViewUpdateWnd* FromLinkId(int32_t linkId);

    // ---- the window's document file ----
    // Names the window and its document once the window holds its registry slot (in
    // OnInitialUpdate). A document opened from a file keeps its path, and the name is its
    // title up to the first '.'. A new one is named `baseName` and the first number n, from
    // the slot + 1 up, that no other window of the kind uses; its path becomes
    // "<data folder>/<name><extension>" and its title the name. Either way the name goes into
    // the registry slot. Returns the name (also GetWindowName()).
    std::string NameWindowDocument(CDataWindowDoc& doc, std::string_view baseName, std::string_view extension);
    // The name NameWindowDocument gave ("ARCA1", "Stock2"); empty before.
    const std::string& GetWindowName() const { return m_strWindowName; }
    // Writes the document to its path (create or truncate, through a temporary file). A
    // document without a path is not written; a failed write is logged and the window goes
    // on with the document in memory. True when written.
    bool WriteWindowDocument(const CDataWindowDoc& doc);

    // ---- always on top ("常に上部に") ----
    // The flag lives in the window's document; the window keeps a copy here. It reaches the
    // frame only while the windows use floating frames; an MDI child keeps just the value.
    int GetAlwaysOnTop() const { return m_nAlwaysOnTop; }
    // Takes the flag (from the document at opening) and applies it when `floatingFrames`.
    void SetAlwaysOnTop(int on, bool floatingFrames);
    // Inverts the flag, applies it when `floatingFrames`, returns the new value (the caller
    // stores it in its document).
    int ToggleAlwaysOnTop(bool floatingFrames);
    // The context menu's item: checked when set, greyed without floating frames.
    void PrepareAlwaysOnTopItem(pf::Menu& popup, pf::UINT commandId, bool floatingFrames) const;

    // ---- the symbol as the symbol entry shows it ----
    // "USMSFT" -> "MSFT", "FRABC" -> "FR:ABC"; a key of fewer than three characters whole.
    static std::string DisplaySymbol(std::string_view symbolKey);
    // A linked symbol shown as its key without the first two characters (whole when shorter
    // than three).
    static std::string DisplayLinkedSymbol(std::string_view symbolKey);

private:
    void TakeLinkId();

    int32_t m_nLinkId = -1;
    CWindowRegistry* m_pRegistry = nullptr;
    int m_nRegistrySlot = -1;
    std::string m_strWindowName;
    int m_nAlwaysOnTop = 0;
};
