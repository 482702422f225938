/*
 * Edits formatted text: the window holds the UTF-8 string, runs_ cuts it into lengths counted in
 * code points with one CHARFORMAT each, and core_ holds anchor and caret. Typing, clipboard
 * commands and ReplaceSel ask AnnounceChange first and then meet in ReplaceInternal, which updates
 * runs, caret and text. Because text and runs are stored apart, methods that work on runs read the
 * text, take mu_ and call NormalizeLocked before trusting the lengths. Undo restores whole
 * snapshots of text, runs and selection. Paint draws from the copy GetFormattedRuns returns.
 */
#include "platform/ui/controls/RichEditCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

namespace {
// Lays cf over base, taking just the attributes cf.dwMask names. With CFM_BOLD in the mask and no
// CFE_BOLD in the effects, bold is switched off while italic, colour, size and face stay as they
// were.
CHARFORMAT Merge(CHARFORMAT base, const CHARFORMAT& cf) {
    const DWORD effects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
    base.dwEffects = (base.dwEffects & ~(cf.dwMask & effects)) | (cf.dwEffects & cf.dwMask & effects);
    if (cf.dwMask & CFM_COLOR) {
        base.crTextColor = cf.crTextColor;
        // Colour and the automatic-colour flag change together: a colour given without
        // CFE_AUTOCOLOR clears the flag, otherwise Paint would go on using the system text colour.
        base.dwEffects = (base.dwEffects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
    }
    if (cf.dwMask & CFM_SIZE) base.yHeight = cf.yHeight;
    if (cf.dwMask & CFM_FACE) base.szFaceName = cf.szFaceName;
    // The result describes a complete format, so its mask names every attribute whatever cf asked
    // for; GetSelectionCharFormat starts from this mask and removes bits.
    base.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR | CFM_SIZE | CFM_FACE;
    return base;
}
// Decides whether neighbouring runs can be joined. dwMask is left out because it says which fields
// are valid, not how the text looks.
bool SameLook(const CHARFORMAT& a, const CHARFORMAT& b) {
    return a.dwEffects == b.dwEffects && a.crTextColor == b.crTextColor && a.yHeight == b.yHeight &&
           a.szFaceName == b.szFaceName;
}
}  // namespace

RichEditCtrl::RichEditCtrl() {
    // The mask is full from the start because runs copy default_, and the format getters hand that
    // mask to callers.
    default_.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR | CFM_SIZE | CFM_FACE;
    default_.dwEffects = CFE_AUTOCOLOR;
    default_.yHeight = 180;
    default_.crTextColor = 0;
    default_.szFaceName = "ＭＳ Ｐゴシック";
}

// ---------------------------------------------------------------- runs (under mu_)

void RichEditCtrl::NormalizeLocked(size_t n) {
    size_t total = 0;
    for (const Run& r : runs_) total += r.len;
    if (total < n) {
        // Without a run there is nothing to extend, so an empty one in the default format is made
        // first.
        if (runs_.empty()) runs_.push_back(Run{0, default_});
        runs_.back().len += n - total;
    }
    while (total > n && !runs_.empty()) {
        const size_t cut = std::min(total - n, runs_.back().len);
        runs_.back().len -= cut;
        total -= cut;
        if (runs_.back().len == 0) runs_.pop_back();
    }
    core_.anchor = std::min(core_.anchor, n);
    core_.caret = std::min(core_.caret, n);
}

// A position at or past the end takes the last run's format, and with no runs the default, so
// callers need no range check.
CHARFORMAT RichEditCtrl::FormatAtLocked(size_t pos) const {
    size_t at = 0;
    for (const Run& r : runs_) {
        if (pos < at + r.len) return r.cf;
        at += r.len;
    }
    return runs_.empty() ? default_ : runs_.back().cf;
}

// Makes a run boundary at pos and returns the index of the run starting there. One run of 5 split
// at 2 becomes 2 and 3, and the result is 1. An existing boundary is reused; at or past the end
// the result is runs_.size(), usable as an end index.
size_t RichEditCtrl::SplitLocked(size_t pos) {
    size_t at = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (pos == at) return i;
        if (pos < at + runs_[i].len) {
            Run tail{at + runs_[i].len - pos, runs_[i].cf};
            runs_[i].len = pos - at;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        at += runs_[i].len;
    }
    return runs_.size();
}

// Drops empty runs and joins neighbours that look alike, undoing the extra boundaries SplitLocked
// leaves so that repeated edits do not pile up fragments.
void RichEditCtrl::MergeLocked() {
    std::vector<Run> out;
    for (Run& r : runs_) {
        if (r.len == 0) continue;
        if (!out.empty() && SameLook(out.back().cf, r.cf)) out.back().len += r.len;
        else out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

void RichEditCtrl::ApplyLocked(size_t a, size_t b, const CHARFORMAT& cf) {
    if (a >= b) return;
    // Split at a before b: since b lies further right, the second split inserts after index i and
    // leaves it valid. The runs [i, j) then cover exactly [a, b).
    const size_t i = SplitLocked(a);
    const size_t j = SplitLocked(b);
    for (size_t k = i; k < j; ++k) runs_[k].cf = Merge(runs_[k].cf, cf);
    MergeLocked();
}

// Must run before the edit, as it copies runs_ and core_ as they stand; the caller passes the
// matching old text.
void RichEditCtrl::RecordUndoLocked(const std::string& text) {
    if (suspend_ > 0) return;
    if (batch_ > 0) {
        // A batch keeps the snapshot from before its first change and skips later ones, so one
        // Undo takes back the whole batch.
        if (batchRecorded_) return;
        batchRecorded_ = true;
    }
    undo_.push_back(Snapshot{text, runs_, core_});
    // The oldest snapshot goes first. With a limit of 0 the one just pushed is dropped again,
    // which turns recording off.
    if (static_cast<int>(undo_.size()) > undoLimit_) undo_.erase(undo_.begin());
}

// ---------------------------------------------------------------- before-change and clipboard

void RichEditCtrl::SetBeforeChangeHook(BeforeChangeHook hook) { beforeChange_ = std::move(hook); }

bool RichEditCtrl::OnBeforeChange(const RichChangeInfo& change) {
    return !beforeChange_ || beforeChange_(change);
}

// False means the hook refused and the caller must leave the text alone. Callers ask before taking
// mu_, so the hook runs without this method's callers holding it.
bool RichEditCtrl::AnnounceChange(RichChange kind, int start, int end) {
    // The hooks belong to the owner thread; another thread's change is not announced.
    if (GetSafeHwnd() && !IsOwnerThread()) return true;
    return OnBeforeChange(RichChangeInfo{kind, start, end});
}

void RichEditCtrl::Cut() {
    if (GetStyle() & ES_READONLY) return;
    int s, e;
    GetSel(s, e);
    if (s == e || !AnnounceChange(RichChange::Cut, s, e)) return;
    // The text is removed only once the clipboard has it; a failed copy leaves the selection in
    // place.
    if (!PutClipboardText(GetTextRange(s, e))) return;
    ReplaceInternal({}, true, true);
}

void RichEditCtrl::Copy() {
    int s, e;
    GetSel(s, e);
    if (s != e) PutClipboardText(GetTextRange(s, e));
}

void RichEditCtrl::Paste() {
    if (GetStyle() & ES_READONLY) return;
    int s, e;
    GetSel(s, e);
    if (!AnnounceChange(RichChange::Paste, s, e)) return;
    const std::optional<std::string> text = GetClipboardText();
    // A clipboard without text leaves the selection untouched, whereas an empty string would
    // delete it.
    if (text) ReplaceInternal(*text, true, true);
}

// ---------------------------------------------------------------- selection and text

void RichEditCtrl::SetSel(int start, int end) {
    const std::string text = GetWindowText();
    {
        std::lock_guard g(mu_);
        core_.SetSel(text, start, end);
    }
    Changed();
    // The parent is told after mu_ is released, and only on the owner thread when the event mask
    // asks for it.
    if (GetSafeHwnd() && IsOwnerThread() && (GetEventMask() & ENM_SELCHANGE)) {
        NMHDR nm;
        NotifyParent(nm, EN_SELCHANGE);
    }
}

void RichEditCtrl::GetSel(CHARRANGE& cr) const {
    int s, e;
    GetSel(s, e);
    cr.cpMin = s;
    cr.cpMax = e;
}

void RichEditCtrl::GetSel(int& start, int& end) const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    // Clamped on a copy: the text may have become shorter than the stored selection, and a read
    // should not alter core_.
    EditCore c = core_;
    c.Clamp(text);
    start = static_cast<int>(c.SelMin());
    end = static_cast<int>(c.SelMax());
}

std::string RichEditCtrl::GetSelText() const {
    int s, e;
    GetSel(s, e);
    return GetTextRange(s, e);
}

// Counted in code points, the unit of all positions here, not in bytes; a CR LF pair counts as
// two.
int RichEditCtrl::GetTextLength() const { return static_cast<int>(Utf8Length(GetWindowText())); }

std::string RichEditCtrl::GetTextRange(int first, int last) const {
    const std::string text = GetWindowText();
    const size_t n = Utf8Length(text);
    const size_t a = std::min(static_cast<size_t>(std::max(0, first)), n);
    const size_t b = last < 0 ? n : std::min(static_cast<size_t>(last), n);
    if (b <= a) return {};
    const size_t ba = Utf8Offset(text, a);
    return text.substr(ba, Utf8Offset(text, b) - ba);
}

// CR LF counts as one break, at the LF, and a lone CR also counts. "a\r\nb\rc" has three lines,
// and empty text has one.
int RichEditCtrl::GetLineCount() const {
    const std::string text = GetWindowText();
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++lines;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++lines;
    }
    return lines;
}

int RichEditCtrl::LineIndex(int line) const {
    const std::string text = GetWindowText();
    if (line <= 0) return line == 0 ? 0 : -1;
    int cur = 0, ch = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts characters.
        if ((c & 0xC0) != 0x80) ++ch;
        const bool brk = c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
        if (brk && ++cur == line) return ch;
    }
    return -1;
}

int RichEditCtrl::LineFromChar(int chIndex) const {
    const std::string text = GetWindowText();
    const size_t end = Utf8Offset(text, static_cast<size_t>(std::max(0, chIndex)));
    int line = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++line;
    }
    return line;
}

void RichEditCtrl::NotifyChange() {
    if (!GetSafeHwnd() || !IsOwnerThread()) return;
    if (GetEventMask() & ENM_CHANGE) NotifyCommand(EN_CHANGE);
}

// Replaces the selection with insert. fromUser applies the LimitText limit, and record takes an
// undo snapshot; ReplaceSel passes false for the first, so text set by code is not cut.
void RichEditCtrl::ReplaceInternal(std::string_view insert, bool fromUser, bool record) {
    const std::string old = GetWindowText();
    std::string now;
    {
        std::lock_guard g(mu_);
        NormalizeLocked(Utf8Length(old));
        size_t n = Utf8Length(insert);
        const size_t a = core_.SelMin(), b = core_.SelMax();
        if (fromUser && limit_ > 0) {
            // The selected text is about to go, so it does not count against the limit. With limit
            // 10, 8 characters and 2 selected, 6 are kept and 4 may be added; a longer insert is
            // cut at a character boundary.
            const size_t kept = Utf8Length(old) - (b - a);
            const size_t room = kept >= static_cast<size_t>(limit_) ? 0 : static_cast<size_t>(limit_) - kept;
            if (n > room) {
                insert = insert.substr(0, Utf8Offset(insert, room));
                n = room;
            }
            // Nothing to insert and nothing to delete: leaving here avoids an undo step that would
            // change nothing.
            if (n == 0 && a == b) return;
        }
        if (record) RecordUndoLocked(old);
        // New text takes the look of the character before it, or of the first one at the start. It
        // must be read before the runs are split and erased.
        const CHARFORMAT cf = a > 0 ? FormatAtLocked(a - 1) : FormatAtLocked(0);
        const size_t i = SplitLocked(a);
        const size_t j = SplitLocked(b);
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i), runs_.begin() + static_cast<std::ptrdiff_t>(j));
        if (n > 0) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), Run{n, cf});
        MergeLocked();
        now = core_.Replace(old, insert);
    }
    // Sent straight to DefWindowProc: through WindowProc, the WM_SETTEXT branch would reset all
    // runs to the default format, move the caret and record a second undo step.
    Wnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(now.c_str()));
    Changed();
    NotifyChange();
}

void RichEditCtrl::ReplaceSel(std::string_view text, bool canUndo) {
    int s, e;
    GetSel(s, e);
    if (!AnnounceChange(RichChange::ReplaceSel, s, e)) return;
    ReplaceInternal(text, false, canUndo);
}

// ---------------------------------------------------------------- formats

bool RichEditCtrl::SetCharFormat(int first, int last, const CHARFORMAT& cf) {
    const std::string text = GetWindowText();
    const size_t n = Utf8Length(text);
    const size_t a = std::min(static_cast<size_t>(std::max(0, first)), n);
    const size_t b = last < 0 ? n : std::min(static_cast<size_t>(last), n);
    if (!AnnounceChange(RichChange::CharFormat, static_cast<int>(a), static_cast<int>(b))) return false;
    {
        std::lock_guard g(mu_);
        NormalizeLocked(n);
        RecordUndoLocked(text);
        ApplyLocked(a, b, cf);
    }
    Changed();
    return true;
}

// Applies consecutive spans of (length, format) starting at first, in a single pass instead of
// splitting and merging for each span. It is announced as one change and makes at most one undo
// step. Negative lengths count as zero.
bool RichEditCtrl::SetCharFormatSpans(int first, const std::vector<std::pair<int, CHARFORMAT>>& spans) {
    const std::string text = GetWindowText();
    const size_t n = Utf8Length(text);
    const size_t a = std::min(static_cast<size_t>(std::max(0, first)), n);
    size_t total = 0;
    for (const auto& sp : spans) total += static_cast<size_t>(std::max(0, sp.first));
    const size_t b = std::min(n, a + total);
    if (a >= b || !AnnounceChange(RichChange::CharFormat, static_cast<int>(a), static_cast<int>(b))) return false;
    {
        std::lock_guard g(mu_);
        NormalizeLocked(n);
        // One walk over the old runs and the spans together.
        std::vector<Run> out;
        out.reserve(runs_.size() + spans.size());
        bool changed = false;
        size_t ri = 0, used = 0;
        // Moves len characters from the old runs to out, merging in cf if given; used is how much
        // of runs_[ri] has already gone. With runs of 5 and 5, a = 3 and one span of 4, the output
        // pieces are 3 plain, 2 and 2 formatted, 3 plain, before equal neighbours join.
        auto consume = [&](size_t len, const CHARFORMAT* cf) {
            while (len > 0 && ri < runs_.size()) {
                const size_t take = std::min(len, runs_[ri].len - used);
                const CHARFORMAT* look = &runs_[ri].cf;
                CHARFORMAT merged;
                if (cf != nullptr) {
                    merged = Merge(runs_[ri].cf, *cf);
                    if (!SameLook(merged, runs_[ri].cf)) {
                        changed = true;
                        look = &merged;
                    }
                }
                // Joining while building means no MergeLocked is needed afterwards.
                if (!out.empty() && SameLook(out.back().cf, *look)) out.back().len += take;
                else out.push_back(Run{take, *look});
                used += take;
                len -= take;
                if (used == runs_[ri].len) {
                    ++ri;
                    used = 0;
                }
            }
        };
        consume(a, nullptr);
        size_t at = a;
        for (const auto& sp : spans) {
            // b may have been cut to the text length, so spans beyond it shrink to zero here.
            const size_t len = std::min(static_cast<size_t>(std::max(0, sp.first)), b - at);
            consume(len, &sp.second);
            at += len;
        }
        consume(n - b, nullptr);
        // If no run would look different, out is discarded, and there is no undo step and no
        // repaint. False therefore also means that nothing changed.
        if (!changed) return false;
        RecordUndoLocked(text);
        runs_ = std::move(out);
    }
    Changed();
    return true;
}

bool RichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& cf) {
    int s, e;
    GetSel(s, e);
    if (s == e) {
        // An empty selection formats what is typed next there: the run before the caret.
        const std::string text = GetWindowText();
        std::lock_guard g(mu_);
        NormalizeLocked(Utf8Length(text));
        if (runs_.empty() || s == 0) default_ = Merge(default_, cf);
        else ApplyLocked(static_cast<size_t>(s) - 1, static_cast<size_t>(s), cf);
        return true;
    }
    // A real selection takes the ordinary route, with its announcement and undo step.
    return SetCharFormat(s, e, cf);
}

bool RichEditCtrl::SetDefaultCharFormat(const CHARFORMAT& cf) {
    const std::string text = GetWindowText();
    {
        std::lock_guard g(mu_);
        // The old default is kept for the comparison below, which goes by look: text given the
        // same look explicitly changes along with it.
        const CHARFORMAT old = default_;
        default_ = Merge(default_, cf);
        NormalizeLocked(Utf8Length(text));
        // Text still in the old default takes the new one.
        for (Run& r : runs_)
            if (SameLook(r.cf, old)) r.cf = default_;
        MergeLocked();
    }
    Changed();
    return true;
}

// Reports the format at the start of the selection, with a mask of just the attributes that are
// the same throughout. If half the selection is bold, CFM_BOLD is missing from the result. An
// empty selection gives the format before the caret, the one typing would take.
DWORD RichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    const std::string text = GetWindowText();
    int s, e;
    GetSel(s, e);
    std::lock_guard g(mu_);
    auto* self = const_cast<RichEditCtrl*>(this);
    // Reading may still have to bring run lengths into line with the text, hence the cast in a
    // const method.
    self->NormalizeLocked(Utf8Length(text));
    if (s == e) {
        cf = s > 0 ? FormatAtLocked(static_cast<size_t>(s) - 1) : FormatAtLocked(0);
        return cf.dwMask;
    }
    cf = FormatAtLocked(static_cast<size_t>(s));
    DWORD mask = cf.dwMask;
    size_t at = 0;
    for (const Run& r : runs_) {
        const size_t a = at, b = at + r.len;
        at = b;
        // Runs that merely touch the selection's ends do not overlap it and must not clear mask
        // bits.
        if (b <= static_cast<size_t>(s) || a >= static_cast<size_t>(e)) continue;
        for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED})
            if ((r.cf.dwEffects & bit) != (cf.dwEffects & bit)) mask &= ~bit;
        if (r.cf.crTextColor != cf.crTextColor) mask &= ~CFM_COLOR;
        if (r.cf.yHeight != cf.yHeight) mask &= ~CFM_SIZE;
        if (r.cf.szFaceName != cf.szFaceName) mask &= ~CFM_FACE;
    }
    cf.dwMask = mask;
    return mask;
}

DWORD RichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
    std::lock_guard g(mu_);
    cf = default_;
    return cf.dwMask;
}

CHARFORMAT RichEditCtrl::GetCharFormatAt(int ch) const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    const_cast<RichEditCtrl*>(this)->NormalizeLocked(Utf8Length(text));
    return FormatAtLocked(static_cast<size_t>(std::max(0, ch)));
}

std::vector<std::pair<std::string, CHARFORMAT>> RichEditCtrl::GetFormattedRuns() const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    const_cast<RichEditCtrl*>(this)->NormalizeLocked(Utf8Length(text));
    std::vector<std::pair<std::string, CHARFORMAT>> out;
    size_t at = 0;
    for (const Run& r : runs_) {
        // Run lengths are code points, so both ends are converted to byte offsets before cutting
        // the string.
        const size_t a = Utf8Offset(text, at), b = Utf8Offset(text, at + r.len);
        out.emplace_back(text.substr(a, b - a), r.cf);
        at += r.len;
    }
    return out;
}

// ---------------------------------------------------------------- options and undo

DWORD RichEditCtrl::SetEventMask(DWORD mask) {
    std::lock_guard g(mu_);
    std::swap(eventMask_, mask);
    return mask;
}

DWORD RichEditCtrl::GetEventMask() const {
    std::lock_guard g(mu_);
    return eventMask_;
}

bool RichEditCtrl::SetReadOnly(bool readOnly) {
    // Read-only is just the window style. Cut, Paste and the typing handlers test it; ReplaceSel
    // and the format setters do not, so code can still change a read-only control.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return true;
}

void RichEditCtrl::LimitText(int max) {
    std::lock_guard g(mu_);
    // Zero, or anything negative, means no limit. Text already longer is not cut; the limit acts
    // on later user input.
    limit_ = std::max(0, max);
}

COLORREF RichEditCtrl::SetBackgroundColor(bool useSystem, COLORREF c) {
    COLORREF old;
    {
        std::lock_guard g(mu_);
        old = bk_;
        // CLR_DEFAULT marks the system colour, which is looked up at each read, so the control
        // follows a change of system colours.
        bk_ = useSystem ? CLR_DEFAULT : c;
    }
    Changed();
    return old == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : old;
}

COLORREF RichEditCtrl::GetBackgroundColor() const {
    std::lock_guard g(mu_);
    return bk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : bk_;
}

bool RichEditCtrl::CanUndo() const {
    std::lock_guard g(mu_);
    return !undo_.empty();
}

bool RichEditCtrl::Undo() {
    if (!CanUndo() || !AnnounceChange(RichChange::Other, 0, GetTextLength())) return false;
    Snapshot s;
    {
        std::lock_guard g(mu_);
        // Checked again because the hook, or another thread, may have emptied the list since
        // CanUndo.
        if (undo_.empty()) return false;
        s = std::move(undo_.back());
        undo_.pop_back();
        runs_ = std::move(s.runs);
        core_ = s.sel;
    }
    // Bypasses WindowProc as ReplaceInternal does, otherwise the runs and selection just restored
    // would be reset and the undo itself recorded.
    Wnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    Changed();
    NotifyChange();
    return true;
}

void RichEditCtrl::EmptyUndoBuffer() {
    std::lock_guard g(mu_);
    undo_.clear();
}

int RichEditCtrl::SetUndoLimit(int limit) {
    std::lock_guard g(mu_);
    undoLimit_ = std::max(0, limit);
    while (static_cast<int>(undo_.size()) > undoLimit_) undo_.erase(undo_.begin());
    return undoLimit_;
}

void RichEditCtrl::SuspendUndo() {
    std::lock_guard g(mu_);
    // Calls nest: recording starts again when each suspend has been matched by a resume.
    ++suspend_;
}

void RichEditCtrl::ResumeUndo() {
    std::lock_guard g(mu_);
    if (suspend_ > 0) --suspend_;
}

void RichEditCtrl::BeginUndoBatch() {
    std::lock_guard g(mu_);
    // Only the outermost batch resets the flag, so nested batches share the outer one's snapshot.
    if (batch_++ == 0) batchRecorded_ = false;
}

void RichEditCtrl::EndUndoBatch() {
    std::lock_guard g(mu_);
    if (batch_ > 0) --batch_;
}

int RichEditCtrl::GetUndoDepth() const {
    std::lock_guard g(mu_);
    return static_cast<int>(undo_.size());
}

// ---------------------------------------------------------------- window

LRESULT RichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        const std::string old = GetWindowText();
        const char* s = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        {
            std::lock_guard g(mu_);
            // Replacing the whole text can be undone too, so the old text, runs and selection are
            // saved before the reset below.
            RecordUndoLocked(old);
            // The new text starts as one run in the default format; earlier formatting does not
            // carry over.
            runs_.assign(1, Run{Utf8Length(s), default_});
            core_ = EditCore{};
        }
        const LRESULT r = Control::WindowProc(message, wParam, lParam);
        Changed();
        NotifyChange();
        return r;
    }
    if (message == EM_SETSEL) {
        SetSel(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    }
    if (message == EM_REPLACESEL) {
        ReplaceSel(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
        return 0;
    }
    if (message == EM_UNDO || message == WM_UNDO) return Undo();
    if (message == WM_CUT) {
        Cut();
        return 0;
    }
    if (message == WM_COPY) {
        Copy();
        return 0;
    }
    if (message == WM_PASTE) {
        Paste();
        return 0;
    }
    if (message == EM_CANUNDO) return CanUndo();
    return Control::WindowProc(message, wParam, lParam);
}

void RichEditCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (GetStyle() & ES_READONLY) return;
    if (ch == 0x08 || ch == 0x7F) {
        int s, e;
        GetSel(s, e);
        if (s == e) {
            if (s == 0) return;
            // The hook is asked before the selection is widened over the previous character, so a
            // refusal leaves the caret where it was.
            if (!AnnounceChange(RichChange::KeyBackspace, s - 1, s)) return;
            SetSel(s - 1, s);
        } else if (!AnnounceChange(RichChange::KeyBackspace, s, e)) {
            return;
        }
        ReplaceInternal({}, true, true);
        return;
    }
    if (ch == '\r') {
        if (!(GetStyle() & ES_MULTILINE)) return;
        int s, e;
        GetSel(s, e);
        if (AnnounceChange(RichChange::Char, s, e)) ReplaceInternal("\r\n", true, true);
        return;
    }
    // Control characters from Ctrl combinations arrive here as well and must not be inserted as
    // text; the clipboard shortcuts are handled in OnKeyDown.
    if (ch < 0x20) return Control::OnChar(ch, repeat, flags);
    int s, e;
    GetSel(s, e);
    if (!AnnounceChange(RichChange::Char, s, e)) return;
    std::string text;
    AppendUtf8(text, ch);
    ReplaceInternal(text, true, true);
}

void RichEditCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    // Delete is handled as a key because Windows sends no character message for it.
    if (vk == VK_DELETE) {
        if (GetStyle() & ES_READONLY) return;
        int s, e;
        GetSel(s, e);
        if (s == e) {
            if (s >= GetTextLength()) return;
            if (!AnnounceChange(RichChange::KeyDelete, s, s + 1)) return;
            SetSel(s, s + 1);
        } else if (!AnnounceChange(RichChange::KeyDelete, s, e)) {
            return;
        }
        ReplaceInternal({}, true, true);
        return;
    }
    // Alt must be up: AltGr reports Ctrl and Alt together, and typing a character with it would
    // otherwise trigger the shortcut.
    if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0 && GetKeyState(static_cast<int>(VK_MENU)) >= 0) {
        if (vk == 'X') return Cut();
        if (vk == 'C') return Copy();
        if (vk == 'V') return Paste();
    }
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_UP || vk == VK_DOWN) {
        const std::string text = GetWindowText();
        {
            std::lock_guard g(mu_);
            // Shift is passed on so that the move can extend the selection instead of dropping it.
            core_.Move(text, vk, GetKeyState(static_cast<int>(VK_SHIFT)) < 0);
        }
        Changed();
        return;
    }
    Control::OnKeyDown(vk, repeat, flags);
}

void RichEditCtrl::OnLButtonDown(UINT, POINT) {
    if (GetFocus() != this) SetFocus();
}

UINT RichEditCtrl::OnGetDlgCode() {
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Inside a dialog, Enter would otherwise go to the default button; a multi-line control needs
    // it for line breaks.
    if (GetStyle() & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
    return code;
}

void RichEditCtrl::Paint(DC& dc) {
    const RECT c = GetClientRect();
    dc.FillSolidRect(c, GetBackgroundColor());
    dc.SetBkMode(TRANSPARENT);
    // The pen position lives outside the run loop, so a run continues on the line where the
    // previous one stopped.
    int x = 2, y = 1;
    for (const auto& [text, cf] : GetFormattedRuns()) {
        LogFont lf;
        // yHeight is in twips, 1440 to the inch: 180 becomes 12 pixels at 96 dpi. The negative
        // sign asks for character height rather than cell height.
        lf.height = -MulDiv(cf.yHeight, 96, 1440);
        lf.weight = (cf.dwEffects & CFE_BOLD) ? 700 : 400;
        lf.italic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
        lf.underline = (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
        lf.strikeOut = (cf.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
        lf.faceName = cf.szFaceName;
        dc.SelectObject(Font(lf));
        dc.SetTextColor((cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor);
        const int lineH = dc.GetTextMetrics().tmHeight;
        size_t start = 0;
        // The bound includes text.size() so that a run ending in a line feed gets one last empty
        // piece and leaves through the break below.
        while (start <= text.size()) {
            const size_t brk = text.find('\n', start);
            std::string piece = text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
            // The CR of a CR LF pair is dropped, as it would be drawn as a glyph.
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            if (!piece.empty()) {
                dc.TextOut(x, y, piece);
                x += dc.GetTextExtent(piece).cx;
            }
            if (brk == std::string::npos) break;
            x = 2;
            y += lineH;
            start = brk + 1;
        }
    }
}

}  // namespace pf
