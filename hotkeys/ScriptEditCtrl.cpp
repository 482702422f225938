/*
 * Colours scripts as they are edited, corrects the case of known words and turns pastes into plain
 * text. OnBeforeChange records the kind and range of a change; OnChange uses that record to pick
 * the lines to recolour, and Colorize runs Scan over them and applies the formats. Scan remembers
 * nothing from earlier text, so a range should begin at a line start, which ColorizeLines sees to;
 * no token crosses a line end. The flags colorizing_, pasting_ and settingText_ keep the control's
 * own edits from being taken for the user's.
 */
#include "hotkeys/ScriptEditCtrl.h"

#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/doc/DragDrop.h"

using namespace pf;

// SetList indexes only words with a space on both sides, so a list must open and close with one,
// also where two literals join. The spelling used here is what a typed word is rewritten to when
// case changing is on.
const char* const kScriptKeywords =
    " Call Const Dim Do Loop Erase Exit For To Step Next Each Function If Then Else ElseIF On "
    "Error Resume Option Explicit Private Public Randomize ReDim Rem Select Case Set Sub End "
    "While Wend And Eqv Imp Is Mod Not Or Xor ";
const char* const kScriptConstants =
    " Empty False True Nothing Null vbBlack vbRed vbGreen vbYellow vbBlue vbMagenta vbCyan "
    "vbWhite vbBinaryCompare vbTextCompare vbDatabaseCompare vbGeneralDate vbLongDate "
    "vbShortDate vbLongTime vbShortTime vbSunday vbMonday vbTuesday vbWednesday vbThursday "
    "vbFriday vbSaturday vbFirstJan1 vbFirstFourDays vbFirstFullWeek vbUseSystem "
    "vbUseSystemDayOfWeek vbObjectError vbOKOnly vbOKCancel vbAbortRetryIgnore vbYesNoCancel "
    "vbYesNo vbRetryCancel vbCritical vbQuestion vbExclamation vbInformation vbDefaultButton1 "
    "vbDefaultButton2 vbDefaultButton3 vbDefaultButton4 vbApplicationModal vbSystemModal vbCr "
    "vbCrLf vbFormFeed vbLf vbNewLine vbNullChar vbNullString vbTab vbVerticalTab vbEmpty "
    "vbNull vbInteger vbLong vbSingle vbDouble vbCurrency vbDate vbString vbObject vbError "
    "vbBoolean vbVariant vbDataObject vbDecimal vbByte vbArray ";
const char* const kScriptFunctions =
    " Abs Array Asc Atn CBool CByte CCur CDate CDbl Chr CInt CLng Conversions Cos CreateObject "
    "CSng Date DateAdd DateDiff DatePart DateSerial DateValue Day Derived Maths Eval Exp "
    "Filter FormatCurrency FormatDateTime FormatNumber FormatPercent GetLocale GetObject "
    "GetRef Hex Hour InputBox InStr InStrRev Int, Fixs IsArray IsDate IsEmpty IsNull IsNumeric "
    "IsObject Join LBound LCase Left Len LoadPicture Log LTrim RTrim Trims Maths Mid Minute "
    "Month MonthName Now Oct Replace RGB Right Rnd Round ScriptEngine ScriptEngineBuildVersion "
    "ScriptEngineMajorVersion ScriptEngineMinorVersion Second SetLocale Sgn Sin Space Split "
    "Sqr StrComp String Tan Time Timer TimeSerial TimeValue TypeName UBound UCase VarType "
    "Weekday WeekdayName Year MsgBox CheckRoute GetBidCount GetAskCount GetBidMMID GetBidVol "
    "GetBid GetAskMMID GetAskVol GetAsk GetBidVolWithMostShares GetBidRouteWithMostShares "
    "GetAskVolWithMostShares GetAskRouteWithMostShares IsECN SetQty SetTIFType SetPriceType "
    "SetPricePercent SetPriceIncrement SetTIFPeriod SetMMID SetTradeCondition SetRoute "
    "SetQualifier SetDisplayType SetLoadWindow SetFrequency StockShort StockSell StockBuy "
    "CancelLastOrder CancelFirstOrder CancelAllOrders CancelOrdersForActiveStockBox "
    "SellAllLongs BuyAllShorts ExitAllPositions ExitAllPPositions ExitAllNPositions ";
const char* const kScriptObjectMembers =
    " Last High Low Open PreClose BestBid BestAsk BidSize AskSize Volume Exchange HardToBorrow "
    "Routes Symbol ShortPosition LongPosition ";

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only: a byte of 0x80 or above fails these tests, so an accented or Japanese character ends
// a word and, outside comments and strings, gets no token.
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// False only for a UTF-8 continuation byte, so counting these counts characters: "é" (C3 A9)
// counts once. Editor positions are in characters while string indexes are in bytes, and this test
// links the two.
bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerChar(c);
    return out;
}

// Length of the longest prefix a decimal floating-point conversion accepts (digits, an
// optional fraction, an optional exponent with at least one digit); s starts with a digit.
size_t NumberLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is tried on a second index and taken only if a digit follows: "1.5e3" gives
        // 5, but "1e+" gives 1 and leaves "e+" to the scan.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CScriptEditCtrl, RichEditCtrl)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
PF_END_MESSAGE_MAP()

CScriptEditCtrl::CScriptEditCtrl() = default;

CHARFORMAT CScriptEditCtrl::FormatOf(ScriptTokenClass cls) {
    CHARFORMAT cf;
    // Bold is in the mask for each class, not just for constants; otherwise a word that stops
    // being a constant would keep its bold.
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    switch (cls) {
        case ScriptTokenClass::Comment: cf.crTextColor = RGB(0, 128, 0); break;
        case ScriptTokenClass::Number:
        case ScriptTokenClass::String: cf.crTextColor = RGB(255, 0, 255); break;
        case ScriptTokenClass::Keyword: cf.crTextColor = RGB(0, 0, 255); break;
        case ScriptTokenClass::Constant:
            cf.crTextColor = kBlack;
            cf.dwEffects = CFE_BOLD;
            break;
        case ScriptTokenClass::Function:
        case ScriptTokenClass::ObjectMember:
        case ScriptTokenClass::Plain: cf.crTextColor = kBlack; break;
    }
    return cf;
}

void CScriptEditCtrl::InitFormat() {
    // Tab stops a fifth of an inch apart (twips); the presenter draws tabs at its own stops.
    tabStops_.clear();
    for (int i = 0; i < 32; ++i) tabStops_.push_back((i + 1) * 288);
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_PROTECTED | CFM_CHARSET;
    cf.szFaceName = "Courier New";
    // In twips, 20 to a point: 200 is 10 points.
    cf.yHeight = 200;
    cf.dwEffects = CFM_PROTECTED;
    SetDefaultCharFormat(cf);
    // Without ENM_CHANGE no EN_CHANGE arrives and OnChange never recolours. The bits already set
    // are kept.
    SetEventMask(GetEventMask() | ENM_CHANGE | ENM_SELCHANGE);
}

void CScriptEditCtrl::SetCaseSensitive(bool caseSensitive) {
    caseSensitive_ = caseSensitive;
    // The folded text and the index depend on the case setting, so each list is built again. The
    // copy keeps the argument apart from w.list, which SetList overwrites.
    for (WordList* w : {&keywords_, &constants_, &functions_, &members_}) SetList(*w, std::string(w->list));
}
void CScriptEditCtrl::SetChangeCase(bool changeCase) { changeCase_ = changeCase; }
void CScriptEditCtrl::SetStringDelimiters(std::string_view delimiters) { delimiters_ = delimiters; }
void CScriptEditCtrl::SetCommentChars(char first, char second) {
    commentFirst_ = first;
    commentSecond_ = second;
}
void CScriptEditCtrl::SetCommentWord(std::string_view word) { commentWord_ = word; }
void CScriptEditCtrl::SetKeywords(std::string_view list) { SetList(keywords_, list); }
void CScriptEditCtrl::SetConstants(std::string_view list) { SetList(constants_, list); }
void CScriptEditCtrl::SetFunctions(std::string_view list) { SetList(functions_, list); }
void CScriptEditCtrl::SetObjectMembers(std::string_view list) { SetList(members_, list); }

void CScriptEditCtrl::SetList(WordList& w, std::string_view list) {
    w.list = list;
    w.lower = caseSensitive_ ? w.list : Lower(w.list);
    // Lookups are the hot path of colouring: the map answers what a search of the text would.
    w.index.clear();
    size_t i = 0;
    while (i < w.lower.size()) {
        if (w.lower[i] == ' ') {
            ++i;
            continue;
        }
        const size_t j = std::min(w.lower.find(' ', i), w.lower.size());
        // The stored value is the position of the space before the word, as a search for " word "
        // would return: in " Call Const Dim " Call is at 0, Const at 5 and Dim at 11. emplace
        // keeps the first entry of a repeated word, again like a search.
        if (i > 0 && j < w.lower.size()) w.index.emplace(w.lower.substr(i, j - i), static_cast<int>(i - 1));
        i = j;
    }
}

int CScriptEditCtrl::Find(const WordList& w, std::string_view word) const {
    const std::string key = caseSensitive_ ? std::string(word) : Lower(word);
    // The index has no empty key and none with a space, so these fall back to searching the list
    // text. Words from Scan hold neither and take the map.
    if (key.empty() || key.find(' ') != std::string::npos) {
        const size_t at = w.lower.find(" " + key + " ");
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    const auto it = w.index.find(key);
    return it == w.index.end() ? -1 : it->second;
}

int CScriptEditCtrl::FindKeyword(std::string_view word) const { return Find(keywords_, word); }
int CScriptEditCtrl::FindConstant(std::string_view word) const { return Find(constants_, word); }
int CScriptEditCtrl::FindFunction(std::string_view word) const { return Find(functions_, word); }
int CScriptEditCtrl::FindObjectMember(std::string_view word) const { return Find(members_, word); }

bool CScriptEditCtrl::IsStringDelimiter(char c) const {
    return c != 0 && delimiters_.find(c) != std::string::npos;
}

// Splits the text in one pass into tokens that are in order and do not overlap, with positions in
// characters from the start of `text`. Text that belongs to no class gets no token; Colorize
// paints those gaps plain.
void CScriptEditCtrl::Scan(std::string_view text, std::vector<ScriptToken>& tokens,
                           std::vector<ScriptRewrite>& rewrites) const {
    tokens.clear();
    rewrites.clear();
    const bool rewrite = !caseSensitive_ && changeCase_;
    size_t i = 0;
    int ch = 0;   // characters before byte i
    // Moves i to j, counting the characters passed.
    auto advance = [&](size_t j) {
        for (; i < j; ++i)
            if (IsLead(text[i])) ++ch;
    };
    auto toLineEnd = [&](size_t from) {
        size_t j = from;
        while (j < text.size() && !IsLineEnd(text[j])) ++j;
        return j;
    };
    while (i < text.size()) {
        const char c = text[i];
        const int start = ch;
        // A second character of 0 means that the first alone opens a comment. This is tested
        // before strings, while a comment character inside a string is passed over with the
        // string.
        if (commentFirst_ != 0 && c == commentFirst_ &&
            (commentSecond_ == 0 || (i + 1 < text.size() && text[i + 1] == commentSecond_))) {
            advance(toLineEnd(i));
            tokens.push_back({start, ch, ScriptTokenClass::Comment});
        } else if (IsStringDelimiter(c)) {
            // An unclosed string stops before the line end, so a missing quote cannot colour the
            // lines below. A doubled quote needs no case of its own: "a""b" becomes two adjoining
            // string tokens, which look like one.
            size_t j = i + 1;
            while (j < text.size() && text[j] != c && !IsLineEnd(text[j])) ++j;
            if (j < text.size() && text[j] == c) ++j;
            advance(j);
            tokens.push_back({start, ch, ScriptTokenClass::String});
        } else if (IsDigit(c)) {
            advance(i + NumberLength(text.substr(i)));
            tokens.push_back({start, ch, ScriptTokenClass::Number});
        } else if (IsLetter(c) || c == '_') {
            size_t j = i;
            while (j < text.size() && IsWordChar(text[j])) ++j;
            const std::string_view word = text.substr(i, j - i);
            const size_t byteStart = i;
            advance(j);   // words are ASCII: characters and bytes agree
            const WordList* lists[] = {&keywords_, &constants_, &functions_, &members_};
            const ScriptTokenClass classes[] = {ScriptTokenClass::Keyword, ScriptTokenClass::Constant,
                                                ScriptTokenClass::Function, ScriptTokenClass::ObjectMember};
            // The first list that knows the word decides, in the order keywords, constants,
            // functions, object members.
            for (int k = 0; k < 4; ++k) {
                const int at = Find(*lists[k], word);
                if (at < 0) continue;
                if (rewrite) {
                    // Skips the space that `at` points to. For "dim" in the keyword list `at` is
                    // 11, and the 3 characters from 12 are "Dim". Only the case can differ, so the
                    // length stays the same.
                    const std::string_view spelled = std::string_view(lists[k]->list).substr(static_cast<size_t>(at) + 1, word.size());
                    if (spelled != word) rewrites.push_back({start, std::string(spelled)});
                }
                // The comment word works only if it is also in the keyword list, since it is
                // tested for k == 0 alone. "rem note" becomes one comment token to the line end,
                // and "rem" itself may still be rewritten to "Rem".
                if (k == 0 && !commentWord_.empty() && Lower(word) == Lower(commentWord_)) {
                    advance(toLineEnd(byteStart + word.size()));
                    tokens.push_back({start, ch, ScriptTokenClass::Comment});
                } else {
                    tokens.push_back({start, ch, classes[k]});
                }
                break;
            }
        } else {
            advance(i + 1);
        }
    }
}

void CScriptEditCtrl::SetRangeFormat(int start, int end, bool bold, COLORREF colour) {
    if (start >= end) return;
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = bold ? CFE_BOLD : 0;
    cf.crTextColor = colour;
    SuspendUndo();
    SetCharFormatSpans(start, {{end - start, cf}});
    ResumeUndo();
}

void CScriptEditCtrl::ReplaceRange(int start, int end, std::string_view text) {
    if (caseSensitive_ || !changeCase_) return;
    SuspendUndo();
    SetSel(start, end);
    ReplaceSel(text, false);
    ResumeUndo();
}

// Recolours the characters from start to end, both clamped to the text. Case corrections go in
// first and formats second, because replaced text would not reliably keep formats set before it.
void CScriptEditCtrl::Colorize(int start, int end) {
    const int len = GetTextLength();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, 0, len);
    if (start >= end) return;
    // While this is set OnBeforeChange lets changes through unrecorded and OnChange returns at
    // once; otherwise the replacement below would start another colouring from within this one.
    colorizing_ = true;
    SuspendUndo();
    int selStart, selEnd;
    GetSel(selStart, selEnd);

    const std::string text = GetTextRange(start, end);
    std::vector<ScriptToken> tokens;
    std::vector<ScriptRewrite> rewrites;
    Scan(text, tokens, rewrites);

    if (!rewrites.empty()) {
        // One replacement from the first rewritten word to the end of the last: the words keep
        // their length, so every position of the scan still holds.
        const int first = rewrites.front().start;
        const int last = rewrites.back().start + static_cast<int>(rewrites.back().text.size());
        std::string middle = GetTextRange(start + first, start + last);
        // Words are ASCII, but the text between them need not be: map characters to bytes.
        std::vector<size_t> offset;
        offset.reserve(middle.size() + 1);
        for (size_t b = 0; b < middle.size(); ++b)
            if (IsLead(middle[b])) offset.push_back(b);
        offset.push_back(middle.size());
        // r.start counts characters, replace wants bytes. In "dim é if" the word "if" starts at
        // character 6 but at byte 7, because "é" takes two bytes. Equal lengths keep the remaining
        // offsets valid after each replacement.
        for (const ScriptRewrite& r : rewrites) middle.replace(offset[static_cast<size_t>(r.start - first)], r.text.size(), r.text);
        ReplaceRange(start + first, start + last, middle);
    }

    std::vector<std::pair<int, CHARFORMAT>> spans;
    spans.reserve(tokens.size() * 2 + 1);
    const CHARFORMAT plain = FormatOf(ScriptTokenClass::Plain);
    int gap = 0;
    for (const ScriptToken& t : tokens) {
        // The spans must cover the range without holes, as each one starts where the last ended.
        // For "x = 5" they are 4 plain characters and 1 number character; the plain ones also wipe
        // colours left from earlier text.
        if (t.start > gap) spans.emplace_back(t.start - gap, plain);
        spans.emplace_back(t.end - t.start, FormatOf(t.cls));
        gap = t.end;
    }
    if (end - start > gap) spans.emplace_back(end - start - gap, plain);
    SetCharFormatSpans(start, spans);

    int nowStart, nowEnd;
    GetSel(nowStart, nowEnd);
    // ReplaceRange moves the selection, so the user's is put back, but only if it did move.
    if (nowStart != selStart || nowEnd != selEnd) SetSel(selStart, selEnd);
    ResumeUndo();
    colorizing_ = false;
}

// Widens a range to whole lines, since a comment or string can be recognised only from its start.
// The ends may come in either order.
void CScriptEditCtrl::ColorizeLines(int a, int b) {
    const int len = GetTextLength();
    a = std::clamp(a, 0, len);
    b = std::clamp(b, 0, len);
    if (b < a) std::swap(a, b);
    const int first = LineIndex(LineFromChar(a));
    const int next = LineIndex(LineFromChar(b) + 1);
    // There is no line after the last one; a negative index then stands for the end of the text.
    Colorize(std::max(0, first), next < 0 ? len : next);
}

void CScriptEditCtrl::ColorizeAll() { Colorize(0, GetTextLength()); }

// ---------------------------------------------------------------- change tracking

bool CScriptEditCtrl::OnBeforeChange(const RichChangeInfo& change) {
    // Recording the ReplaceSel made by PastePlain would overwrite kind 6 or 7 with 2.
    if (colorizing_ || pasting_) return true;   // our own steps
    // The kinds OnChange reads: 1 recolour everything, 2 typed or replaced text, 3 delete, 4
    // backspace, 5 cut, 6 paste, 7 a paste that arrives while a cut is still waiting for its
    // OnChange. For 7 the recorded range remains that of the cut, because the paste case returns
    // before storing its own.
    switch (change.kind) {
        case RichChange::KeyBackspace: changeKind_ = 4; break;
        case RichChange::KeyDelete: changeKind_ = 3; break;
        case RichChange::KeyOther: changeKind_ = 1; break;
        case RichChange::Char:
        case RichChange::ReplaceSel: changeKind_ = 2; break;
        case RichChange::Cut: changeKind_ = 5; break;
        case RichChange::Paste:
            // The formatted paste is refused; the clipboard's text goes in plain.
            changeKind_ = changeKind_ == 5 ? 7 : 6;
            PastePlain();
            return false;
        case RichChange::CharFormat:
            changeKind_ = 1;
            return RichEditCtrl::OnBeforeChange(change);
        case RichChange::Other: changeKind_ = 1; break;
    }
    changeStart_ = change.start;
    changeEnd_ = change.end;
    return RichEditCtrl::OnBeforeChange(change);
}

void CScriptEditCtrl::PastePlain() {
    const std::optional<std::string> text = Clipboard::GetText();
    if (!text) return;
    int s, e;
    GetSel(s, e);
    // Taken before the insertion, which moves the selection; OnChange colours from here to the end
    // of the pasted text.
    pasteStart_ = s;
    pasting_ = true;
    ReplaceSel(*text, true);
    pasting_ = false;
}

bool CScriptEditCtrl::OnChange() {
    if (colorizing_ || settingText_) return false;
    int a, b;
    GetSel(a, b);
    int kind = changeKind_;
    // The record serves one notification. A change that arrives without a new one is kind 0 and
    // recolours the lines of the selection.
    changeKind_ = 0;
    // With nothing selected after the paste it is handled as an ordinary one, and the place of the
    // cut is not coloured separately.
    if (kind == 7 && a == b) kind = 6;
    switch (kind) {
        case 0:
        case 3:
        case 4:
        case 5: ColorizeLines(a, b); break;
        // Starts at the recorded position, not at the caret: Enter typed inside a comment leaves
        // the caret on the new line, yet both halves need colouring.
        case 2: ColorizeLines(changeStart_, b); break;
        case 6: ColorizeLines(pasteStart_, b); break;
        case 7:
            ColorizeLines(pasteStart_, b);
            // Recolours the line the text was cut from. A cut ahead of the paste has not moved;
            // one behind it was pushed along by the inserted length. Cut 10 to 14 and insert those
            // 4 characters at 2: the gap at 10 is now at 14, which is changeEnd_.
            ColorizeLines(changeStart_ < a ? changeStart_ : changeEnd_, changeStart_ < a ? changeStart_ : changeEnd_);
            break;
        default: ColorizeAll(); break;
    }
    return false;   // the owner hears of the change too
}

bool CScriptEditCtrl::PutClipboardText(std::string_view text) {
    // Clears the formats of the previous content too, so none of them stays beside the new text.
    Clipboard::Empty();
    Clipboard::SetText(text);
    return true;
}

std::optional<std::string> CScriptEditCtrl::GetClipboardText() { return Clipboard::GetText(); }

// ---------------------------------------------------------------- window

LRESULT CScriptEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        // Replacing the whole text would otherwise colour by a selection and record that do not
        // describe it; the full pass follows once the text is in.
        settingText_ = true;
        const LRESULT r = RichEditCtrl::WindowProc(message, wParam, lParam);
        settingText_ = false;
        changeKind_ = 0;
        ColorizeAll();
        return r;
    }
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_TAB) {
        // Tab writes a tab; Ctrl+Tab does nothing, and neither reaches the dialog.
        if (message == WM_KEYDOWN && GetKeyState(static_cast<int>(VK_CONTROL)) >= 0 && !(GetStyle() & ES_READONLY)) {
            // GetKeyState is negative while a key is held, so this runs only with Ctrl up, and not
            // in a read-only editor.
            SuspendUndo();
            ReplaceSel("\t", false);
            ResumeUndo();
        }
        return 0;
    }
    // The tab was already written on WM_KEYDOWN; the character message that follows the key would
    // add a second one.
    if (message == WM_CHAR && wParam == '\t') return 0;
    return RichEditCtrl::WindowProc(message, wParam, lParam);
}

// Claims Tab, the arrows and Enter from the dialog's keyboard navigation, so that they reach the
// editor.
UINT CScriptEditCtrl::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_HASSETSEL; }

// ---------------------------------------------------------------- set-up

void InstallHotkeyScriptSetup(CScriptEditCtrl& edit) {
    edit.InitFormat();
    // Set before the lists so that each is folded and indexed once; a later call would build all
    // four again.
    edit.SetCaseSensitive(false);
    edit.SetStringDelimiters("\"");
    edit.SetCommentChars('\'', 0);
    // Matched without regard to case, and effective because "Rem" is among the keywords set next.
    edit.SetCommentWord("rem");
    edit.SetKeywords(kScriptKeywords);
    edit.SetConstants(kScriptConstants);
    edit.SetFunctions(kScriptFunctions);
    edit.SetObjectMembers(kScriptObjectMembers);
}
