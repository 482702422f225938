// The VWAP calculator: the symbol, the range request to the chart server and its reply.
#include "quotes/VWAPCalculation.h"

#include <cstdio>
#include <cstring>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Codepage.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

PF_BEGIN_MESSAGE_MAP(CVWAPCalculation, CFormViewUpdateWnd)
    ON_BN_CLICKED(IDC_VWAP_CALCULATE, OnCalculate)
    ON_BN_CLICKED(IDC_VWAP_CLOSE, OnCloseButton)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
PF_END_MESSAGE_MAP()

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
constexpr int kChartServer = 3;
// The symbol entry's place and size in pixels.
constexpr int kEntryX = 10, kEntryY = 5, kEntryWidth = 70, kEntryHeight = 20;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

pf::SYSTEMTIME ToSystemTime(const pf::LocalDateTime& t) {
    pf::SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(t.year);
    st.wMonth = static_cast<uint16_t>(t.month);
    st.wDay = static_cast<uint16_t>(t.day);
    st.wDayOfWeek = static_cast<uint16_t>(pf::DayOfWeek(t.year, t.month, t.day));
    st.wHour = static_cast<uint16_t>(t.hour);
    st.wMinute = static_cast<uint16_t>(t.minute);
    st.wSecond = static_cast<uint16_t>(t.second);
    return st;
}

// Seconds on the civil calendar, with no time zone or daylight-saving correction, so the
// difference of two results means something only when both are local times of the same place.
int64_t Seconds(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
    return pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

void ShowError(pf::Wnd* owner, pf::UINT id) {
    pf::MessageBox(owner, pf::LoadString(id), pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

}  // namespace

// ---------------------------------------------------------------- the request and the reply

int64_t VwapWholeDaysBack(const pf::SYSTEMTIME& start, const pf::LocalDateTime& now) {
    const int64_t from = Seconds(start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute, start.wSecond);
    const int64_t to = Seconds(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // The division drops the part day: a start seven days ago at 10:00 counts as 6 days back at
    // 09:59 and as 7 from 10:00 on.
    return (to - from) / 86400;
}

std::optional<std::string> ComposeVwapRequest(int kindDigit, std::string_view key, const pf::SYSTEMTIME& startDate,
                                              const pf::SYSTEMTIME& startTime, const pf::SYSTEMTIME& endDate,
                                              const pf::SYSTEMTIME& endTime) {
    // The typed key was checked where it was entered; it is checked again here, as it goes out.
    if ((kindDigit != 1 && kindDigit != 2) || !IsSubscribableSymbol(key)) return std::nullopt;
    // A string_view need not end in NUL, which %s relies on, hence the copy.
    const std::string k(key);
    char frame[128];
    // Zero padding keeps each date at eight digits and each time at six, so 09:05:00 goes out as
    // 090500. The date structures give only their dates here and the time structures only their
    // times.
    const int n = std::snprintf(frame, sizeof frame, "%cH%d%s,%04d%02d%02d,%02d%02d%02d,%04d%02d%02d,%02d%02d%02d%c", kSoh,
                                kindDigit, k.c_str(), startDate.wYear, startDate.wMonth, startDate.wDay, startTime.wHour,
                                startTime.wMinute, startTime.wSecond, endDate.wYear, endDate.wMonth, endDate.wDay,
                                endTime.wHour, endTime.wMinute, endTime.wSecond, kEtx);
    // snprintf returns the length the whole text needs, so 128 or more means the frame was cut and
    // has lost its ETX. No frame is returned then, rather than a broken one.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof frame) return std::nullopt;
    return std::string(frame, static_cast<size_t>(n));
}

std::string VwapReplyField(const char* message, int length, int n, size_t maxChars) {
    std::string out;
    if (message == nullptr || length <= 3 || n < 0) return out;
    int field = 0;
    // Commas are counted from byte 3 on. With USABC,5,101.25 there, n = 2 passes two commas and
    // returns 101.25. A field that is absent gives the same empty string as one that is present
    // but empty.
    for (int i = 3; i < length; ++i) {
        const char c = message[i];
        if (c == '\0' || c == kEtx) break;
        if (c == ',') {
            if (++field > n) break;
            continue;
        }
        // Characters beyond maxChars are dropped while the scan goes on to the end of the field.
        if (field == n && out.size() < maxChars) out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------- construction

CVWAPCalculation::CVWAPCalculation()
    : CFormViewUpdateWnd(IDD_VWAP_CALCULATION),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)) {
    const pf::SYSTEMTIME now = ToSystemTime(pf::GetLocalTime());
    m_StartDate = m_StartTime = m_EndDate = m_EndTime = now;
}

CVWAPCalculation::~CVWAPCalculation() = default;

CVWAPCalculationDoc* CVWAPCalculation::GetVWAPDoc() const { return dynamic_cast<CVWAPCalculationDoc*>(GetDocument()); }

int CVWAPCalculation::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_SymbolEdit.Create(this, pf::RECT{kEntryX, kEntryY, kEntryX + kEntryWidth, kEntryY + kEntryHeight}, IDC_VWAP_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    // Registration comes last, because the dispatcher may call OnServerMessage from here on. Until
    // SetSymbol has stored a key, that method drops what it gets.
    RegisterInKindOrClose(WindowKind::VWAPCalculation);
    return 0;
}

void CVWAPCalculation::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    if (CVWAPCalculationDoc* doc = GetVWAPDoc()) {
        SetAlwaysOnTop(doc->GetAlwaysOnTop(), FloatingFrames());
        // The window is named like every data window; its document is never written.
        NameWindowDocument(*doc, kKindName, ".vwa");
    }
    // The frame fits the form: the calculator has nothing to grow into.
    ResizeParentToFit(false);
    // Until this is set, OnServerData returns without touching the ring.
    m_bInitialised.store(true);
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) {
        m_SymbolEdit.MoveWindow(kEntryX, kEntryY, kEntryWidth, kEntryHeight);
        m_SymbolEdit.SetFocus();
    }
    // Taken afresh, so the pickers open at the time the window is shown and not at the time the
    // object was constructed.
    const pf::SYSTEMTIME now = ToSystemTime(pf::GetLocalTime());
    m_StartDate = m_StartTime = m_EndDate = m_EndTime = now;
    ShowPickers();
}

void CVWAPCalculation::OnDestroy() {
    // Out of the registry first: the dispatcher then puts nothing behind the reset.
    UnregisterFromKind();
    // A WM_SERVER_DATA that is still queued finds the flag cleared and does nothing.
    m_bInitialised.store(false);
    m_pRing->Reset();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- pickers

pf::DateTimeCtrl* CVWAPCalculation::Picker(pf::UINT id) const { return dynamic_cast<pf::DateTimeCtrl*>(GetDlgItem(id)); }

void CVWAPCalculation::ShowPickers() {
    const std::pair<pf::UINT, const pf::SYSTEMTIME*> pickers[] = {{IDC_VWAP_START_DATE, &m_StartDate},
                                                                  {IDC_VWAP_START_TIME, &m_StartTime},
                                                                  {IDC_VWAP_END_DATE, &m_EndDate},
                                                                  {IDC_VWAP_END_TIME, &m_EndTime}};
    for (const auto& [id, value] : pickers)
        if (pf::DateTimeCtrl* p = Picker(id)) p->SetTime(*value);
}

// Each picker fills a whole SYSTEMTIME, although the request later uses only the date part of two
// of them and the time part of the other two.
void CVWAPCalculation::ReadPickers() {
    const std::pair<pf::UINT, pf::SYSTEMTIME*> pickers[] = {{IDC_VWAP_START_DATE, &m_StartDate},
                                                            {IDC_VWAP_START_TIME, &m_StartTime},
                                                            {IDC_VWAP_END_DATE, &m_EndDate},
                                                            {IDC_VWAP_END_TIME, &m_EndTime}};
    for (const auto& [id, value] : pickers) {
        pf::SYSTEMTIME st;
        // A picker that is missing or has no valid time leaves the stored value alone, so the last
        // good one is used.
        if (pf::DateTimeCtrl* p = Picker(id); p != nullptr && p->GetTime(st) == pf::GDT_VALID) *value = st;
    }
}

// ---------------------------------------------------------------- symbol

int32_t CVWAPCalculation::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    if (symbolKey == nullptr) return 0;
    // Looks at 21 bytes at most, so a very long string is not scanned to its end. The one
    // character above the limit keeps an overlong key distinct from one of exactly 20.
    const std::string_view key(symbolKey, ::strnlen(symbolKey, kMaxKeyChars + 1));
    // A key that could not stand in the request is not taken either.
    if (key.size() <= 2 || !IsSubscribableSymbol(key)) return 0;
    // Key and type change under one lock, so a reader that takes both under it never pairs a new
    // key with an old type. A refused key has returned 0 before this point and leaves the former
    // symbol in place.
    std::lock_guard g(m_SymbolLock);
    m_strSymbolKey = std::string(key);
    m_nInstrumentType = instrumentType;
    return 1;
}

std::string CVWAPCalculation::GetSymbolKey() const {
    std::lock_guard g(m_SymbolLock);
    return m_strSymbolKey;
}

int32_t CVWAPCalculation::GetInstrumentType() const {
    std::lock_guard g(m_SymbolLock);
    return m_nInstrumentType;
}

std::string CVWAPCalculation::GetResultText() const { return GetDlgItemText(static_cast<int>(IDC_VWAP_RESULT)); }

// ---------------------------------------------------------------- commands

void CVWAPCalculation::OnCalculate() {
    // A symbol typed without Enter is taken as Enter takes it; with none, the calculator asks for
    // one in its own words.
    const ::SymbolEntry typed = ParseSymbolEntry(m_SymbolEdit.GetWindowText());
    // An empty entry passes this test and gets the request for a symbol below; only text with
    // unusable characters gets this message.
    if (!typed.display.empty() && !typed.valid) {
        ShowError(this, IDS_SYMBOL_BAD_CHARS);
        return;
    }
    // The order matters: an empty entry is never committed, and a commit that fails ends in the
    // same message.
    if (typed.display.empty() || !m_SymbolEdit.CommitTypedText()) {
        ShowError(this, IDS_SA_ENTER_SYMBOL);
        return;
    }
    std::string key;
    int32_t type = 0;
    {
        // Copied after the commit, so the request carries the symbol just typed. The lock is
        // released before a message box can open, as the dispatcher takes it for replies and would
        // otherwise wait for the user.
        std::lock_guard g(m_SymbolLock);
        key = m_strSymbolKey;
        type = m_nInstrumentType;
    }
    // Type 0 is sent as kind 1 and type 2 as kind 2; every other type becomes 0 and ends the
    // command without a message.
    const int kindDigit = type == 0 ? 1 : type == 2 ? 2 : 0;
    if (kindDigit == 0) return;   // options have no VWAP here
    ReadPickers();
    // The comparison is strict: a count of exactly 7 whole days is accepted and 8 is refused.
    if (VwapWholeDaysBack(m_StartDate, pf::GetLocalTime()) > kMaxDaysBack) {
        ShowError(this, IDS_VWAP_SEVEN_DAYS);
        ShowPickers();
        return;
    }
    // Without a frame nothing is sent. The method does not wait for the answer, which arrives
    // later through OnServerMessage.
    if (const auto frame = ComposeVwapRequest(kindDigit, key, m_StartDate, m_StartTime, m_EndDate, m_EndTime))
        SendFrameToServer(*frame, kChartServer);
}

void CVWAPCalculation::OnCloseButton() {
    // Posted rather than sent, so this button handler has returned before the frame starts to
    // close.
    if (pf::FrameWnd* frame = GetParentFrame()) frame->PostMessage(pf::WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- replies

void CVWAPCalculation::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    // Byte 1 tells the kind of message: a lower-case h marks the reply to a request that carries a
    // capital H there.
    if (len < 3 || message[1] != 'h') return;
    // Cut to 21 characters, one more than the key limit, so a longer symbol cannot match a
    // 20-character key that is merely its beginning.
    const std::string symbol = VwapReplyField(message, len, 0, kMaxKeyChars + 1);
    {
        std::lock_guard g(m_SymbolLock);
        // The test for an empty key is needed because a reply with an empty symbol field would
        // otherwise equal it.
        if (m_strSymbolKey.empty() || symbol != m_strSymbolKey) return;
    }
    m_pRing->PutAndPost(GetSafeHwnd(), message, len);
}

pf::LRESULT CVWAPCalculation::OnServerData(pf::WPARAM, pf::LPARAM) {
    if (!m_bInitialised.load()) return 0;
    // Each drained reply overwrites the result text, so the last one stays visible.
    m_pRing->DrainOnUiThread([this](const char* message, int length) { ApplyReply(message, length); });
    return 0;
}

void CVWAPCalculation::ApplyReply(const char* message, int length) {
    if (length < 2 || message[1] != 'h') return;
    // Field 2 is the value shown. The limit of 30 counts bytes of the server's code page 932 text,
    // as the cut comes before the conversion to UTF-8. A reply without that field blanks the
    // result.
    SetDlgItemText(static_cast<int>(IDC_VWAP_RESULT), pf::Cp932ToUtf8(VwapReplyField(message, length, 2, kMaxResultChars)));
}
