#pragma once
// CFontNameCombo: the font-name box of the chart font pages. It lists the screen fonts and
// the printer's device fonts (each face once, sorted without regard to case), with up to six
// recently chosen faces at the top, newest first (item data 1). A typed name that matches no
// face is replaced by the last valid one when the box loses the focus or closes.
//
// The faces come from a provider (the presenter registers the machine's real list); without
// one a default list of common faces, Japanese ones included, is used.
// User-interface thread only.
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ComboBox.h"

struct FontFamilyInfo {
    std::string face;
    bool trueType = false;
    bool raster = false;    // screen fonts: raster faces are not offered
    bool device = false;    // printer fonts: only device faces are taken
};

class IFontFaceProvider {
public:
    virtual ~IFontFaceProvider() = default;
    virtual std::vector<FontFamilyInfo> ScreenFonts() const = 0;
    // Empty when there is no default printer.
    virtual std::vector<FontFamilyInfo> PrinterFonts() const = 0;
};
// Registers the provider (null: the default list); it must outlive the combos.
void SetFontFaceProvider(const IFontFaceProvider* provider);
const IFontFaceProvider& GetFontFaceProvider();

class CFontNameCombo : public pf::ComboBox {
public:
    static constexpr int kMaxRecent = 6;
    static constexpr int kTextLeft = 17;
    enum : int { kTypeTrueType = 1, kTypePrinter = 2 };

    struct FontRecord {
        int type = 0;          // kTypeTrueType, kTypePrinter or 0
        bool recent = false;
    };

    // Fills the list from the provider (also done at creation).
    void FillFontList();
    // The picture of item i: 1 TrueType, 0 printer font, -1 none.
    int GetItemPicture(int index) const;
    bool IsRecentItem(int index) const { return index >= 0 && index < GetCount() && GetItemData(index) == 1; }
    const std::string& GetLastValidText() const { return m_strLastValid; }
    // Draws item i into rc (the owner-drawn look).
    void DrawFontItem(pf::DC& dc, int index, const pf::RECT& rc, bool selected, bool focused) const;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnSetFocus(pf::Wnd* old) override;
    void OnKillFocus(pf::Wnd* next) override;
    void OnDestroy() override;
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    void OnCloseUp();
    void RestoreIfInvalid();
    void MoveToRecent(const std::string& face);

    std::string m_strLastValid;
    std::map<std::string, FontRecord> m_fonts;
};
