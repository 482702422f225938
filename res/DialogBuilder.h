#pragma once
// Helpers that build dialog and property-page templates in the resource tables: the window
// styles they use and one call per control kind.
#include <cstdint>

#include "platform/ui/Resource.h"

namespace res::tpl {

using pf::ControlKind;

constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame
constexpr uint32_t kPageStyle = 0x40C00000;            // child with a caption (the tab text)
constexpr uint32_t kTabStop = 0x00010000;              // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;                // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;              // WS_VSCROLL
constexpr uint32_t kAutoScroll = 0x80;                 // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;                  // ES_READONLY
constexpr uint32_t kNotify = 0x100;                    // SS_NOTIFY (a clicked sample; LBS_NOTIFY)
constexpr uint32_t kSunken = 0x1000;                   // SS_SUNKEN
constexpr uint32_t kEdit = kTabStop | kAutoScroll;
constexpr uint32_t kList = kTabStop | kVScroll;
// The text of a line-colour sample's static, which paints its line over it.
constexpr const char* kSampleText = "------------------------";

inline pf::DialogTemplate Template(uint32_t id, const char* caption, int cx, int cy, uint32_t style) {
    pf::DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.style = style;
    d.fontFace = "ＭＳ Ｐゴシック";
    d.pointSize = 9;
    d.rect = {0, 0, cx, cy};
    return d;
}
inline pf::DialogTemplate Dlg(uint32_t id, const char* caption, int cx, int cy) {
    return Template(id, caption, cx, cy, kDialogStyle);
}
inline pf::DialogTemplate Page(uint32_t id, const char* caption, int cx, int cy) {
    return Template(id, caption, cx, cy, kPageStyle);
}

inline void Add(pf::DialogTemplate& d, uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                uint32_t style = 0) {
    d.controls.push_back({id, kind, text, r, style, 0, {}});
}
inline void Label(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r) {
    Add(d, id, ControlKind::Static, text, r);
}
inline void Group(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r) {
    Add(d, id, ControlKind::GroupBox, text, r);
}
inline void Check(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r) {
    Add(d, id, ControlKind::AutoCheckBox, text, r, kTabStop);
}
inline void Edit(pf::DialogTemplate& d, uint32_t id, pf::DlgRect r, uint32_t style = kEdit) {
    Add(d, id, ControlKind::Edit, "", r, style);
}
inline void Radio(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r, bool first = false) {
    Add(d, id, ControlKind::AutoRadioButton, text, r, first ? (kTabStop | kGroup) : 0);
}
inline void Button(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r) {
    Add(d, id, ControlKind::PushButton, text, r, kTabStop);
}
inline void DefButton(pf::DialogTemplate& d, uint32_t id, const char* text, pf::DlgRect r) {
    Add(d, id, ControlKind::DefPushButton, text, r, kTabStop);
}
// A line-colour sample (CLineSampleStatic attaches to it).
inline void Sample(pf::DialogTemplate& d, uint32_t id, pf::DlgRect r) {
    Add(d, id, ControlKind::Static, kSampleText, r, kNotify | kSunken);
}

}  // namespace res::tpl
