/*
 * Fills a combo box with the font faces a replaceable provider offers, draws its rows, and keeps
 * copies of recently chosen faces in a block at the top. The map m_fonts holds each face's type
 * and its recent flag, while item data 1 marks the copies in the block, so the two have to change
 * together. Gaining the focus saves the text. Losing it or closing the list puts that text back if
 * the current one matches nothing, and closing then moves the selected face to the top.
 */
#include "shell/controls/FontNameCombo.h"

#include <atomic>

namespace {

class DefaultFaces : public IFontFaceProvider {
public:
    std::vector<FontFamilyInfo> ScreenFonts() const override {
        std::vector<FontFamilyInfo> out;
        for (const char* face : {"Arial", "Courier New", "Times New Roman", "Tahoma", "Verdana", "ＭＳ ゴシック",
                                 "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ UI Gothic", "メイリオ", "Noto Sans CJK JP"})
            out.push_back({face, true, false, false});
        return out;
    }
    std::vector<FontFamilyInfo> PrinterFonts() const override { return {}; }
};

const DefaultFaces g_defaultFaces;
std::atomic<const IFontFaceProvider*> g_provider{nullptr};

// ASCII letters compared without case, everything else by byte.
int CompareNoCase(const std::string& a, const std::string& b) {
    // Strings compare by unsigned byte, so faces that begin with a Japanese character sort after
    // those that begin with an ASCII letter.
    const std::string la = pf::AsciiLower(a), lb = pf::AsciiLower(b);
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

}  // namespace

void SetFontFaceProvider(const IFontFaceProvider* provider) { g_provider.store(provider); }

const IFontFaceProvider& GetFontFaceProvider() {
    const IFontFaceProvider* p = g_provider.load();
    return p ? *p : g_defaultFaces;
}

int CFontNameCombo::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::ComboBox::OnCreate(cs) == -1) return -1;
    FillFontList();
    return 0;
}

void CFontNameCombo::FillFontList() {
    ResetContent();
    m_fonts.clear();
    std::vector<std::string> order;
    auto record = [&](const std::string& face, int type) {
        if (face.empty() || m_fonts.count(face)) return;   // the first sighting decides
        m_fonts[face] = FontRecord{type, false};
        order.push_back(face);
    };
    const IFontFaceProvider& provider = GetFontFaceProvider();
    // Screen fonts are recorded before printer fonts, so a face found in both keeps its screen
    // type and never gets the printer picture.
    for (const FontFamilyInfo& f : provider.ScreenFonts())
        if (!f.raster) record(f.face, f.trueType ? kTypeTrueType : 0);
    for (const FontFamilyInfo& f : provider.PrinterFonts())
        if (f.device && !f.trueType) record(f.face, kTypePrinter);
    for (const std::string& face : order) {
        // The face goes before the first item that sorts after it, or at the end when there is
        // none. With Arial and Tahoma listed, Courier New stops at i = 1 and is inserted there.
        int at = GetCount();
        for (int i = 0; i < GetCount(); ++i)
            if (CompareNoCase(GetLBText(i), face) > 0) {
                at = i;
                break;
            }
        const int idx = InsertString(at, face);
        if (idx >= 0) SetItemData(idx, 0);
    }
}

// TrueType is tested first and wins if both bits are set. Since 0 is a real picture, callers must
// test for >= 0, not for non-zero.
int CFontNameCombo::GetItemPicture(int index) const {
    if (index < 0 || index >= GetCount()) return -1;
    const auto it = m_fonts.find(GetLBText(index));
    if (it == m_fonts.end()) return -1;
    if (it->second.type & kTypeTrueType) return 1;
    if (it->second.type & kTypePrinter) return 0;
    return -1;
}

void CFontNameCombo::DrawFontItem(pf::DC& dc, int index, const pf::RECT& rc, bool selected, bool focused) const {
    if (index < 0 || index >= GetCount()) return;
    if (selected) {
        dc.FillSolidRect(rc, pf::GetSysColor(pf::COLOR_HIGHLIGHT));
        dc.SetTextColor(pf::GetSysColor(pf::COLOR_HIGHLIGHTTEXT));
    } else {
        dc.FillSolidRect(rc, dc.GetBkColor());
    }
    if (focused) dc.DrawFocusRect(rc);
    const int picture = GetItemPicture(index);
    if (picture >= 0) {
        // The type picture: a small mark, filled for TrueType, outlined for a printer font.
        const pf::RECT mark{rc.left + 2, rc.top + 2, rc.left + 14, rc.bottom - 2};
        if (picture == 1) dc.FillSolidRect(mark, pf::RGB(0, 0, 128));
        else dc.Draw3dRect(mark, pf::RGB(0, 0, 0), pf::RGB(0, 0, 0));
    }
    const std::string text = GetLBText(index);
    dc.TextOut(rc.left + kTextLeft, rc.top, text);
    // Only the last row of the recent block draws the double line. With items 0 to 2 recent, item
    // 2 qualifies because item 3 is not; an index past the end also counts as not recent.
    if (IsRecentItem(index) && !IsRecentItem(index + 1)) {
        const int y = rc.top + dc.GetTextExtent(text.empty() ? "X" : text).cy;
        dc.MoveTo(rc.left, y);
        dc.LineTo(rc.right, y);
        dc.MoveTo(rc.left, y + 2);
        dc.LineTo(rc.right, y + 2);
    }
}

void CFontNameCombo::OnSetFocus(pf::Wnd* old) {
    m_strLastValid = GetWindowText();
    pf::ComboBox::OnSetFocus(old);
}

// A selection counts as valid. Without one the text must equal an item byte for byte, so a typed
// "arial" does not match "Arial" and is replaced. A typed match is kept but not selected.
void CFontNameCombo::RestoreIfInvalid() {
    if (GetCurSel() >= 0) return;
    const std::string text = GetWindowText();
    for (int i = 0; i < GetCount(); ++i)
        if (GetLBText(i) == text) return;
    SetWindowText(m_strLastValid);
    const int i = FindStringExact(-1, m_strLastValid);
    if (i >= 0) SetCurSel(i);
}

void CFontNameCombo::OnKillFocus(pf::Wnd* next) {
    pf::ComboBox::OnKillFocus(next);
    if (GetSafeHwnd()) RestoreIfInvalid();
}

void CFontNameCombo::OnDestroy() {
    m_fonts.clear();
    pf::ComboBox::OnDestroy();
}

bool CFontNameCombo::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_COMMAND && pf::HIWORD(static_cast<pf::DWORD>(wParam)) == pf::CBN_CLOSEUP) OnCloseUp();
    return pf::ComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CFontNameCombo::OnCloseUp() {
    // This has to come first, because it may set the selection that the next line reads.
    RestoreIfInvalid();
    const int sel = GetCurSel();
    if (sel >= 0) MoveToRecent(GetLBText(sel));
}

// The block holds extra copies: a recent face appears both at the top and at its sorted place.
void CFontNameCombo::MoveToRecent(const std::string& face) {
    const auto it = m_fonts.find(face);
    if (it == m_fonts.end()) return;
    if (it->second.recent) {
        // The search runs from the top, so it meets the copy in the block before the sorted entry,
        // which stays.
        for (int i = 0; i < GetCount(); ++i)
            if (pf::EqualsNoCase(GetLBText(i), face)) {
                DeleteString(i);
                break;
            }
        InsertString(0, face);
        SetItemData(0, 1);
    } else {
        it->second.recent = true;
        InsertString(0, face);
        SetItemData(0, 1);
        // Six recent faces fill items 0 to 5. After a seventh is inserted, item 6 still carries
        // data 1 and is the oldest copy, so its flag is cleared and the copy deleted. The flag
        // goes first because the face is read from the item.
        if (GetCount() > kMaxRecent && GetItemData(kMaxRecent) == 1) {
            const auto old = m_fonts.find(GetLBText(kMaxRecent));
            if (old != m_fonts.end()) old->second.recent = false;
            DeleteString(kMaxRecent);
        }
    }
    SetCurSel(0);
}
