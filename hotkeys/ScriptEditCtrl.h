#pragma once
// CScriptEditCtrl: the rich edit in which hotkey scripts are written. It colours comments,
// strings, numbers, keywords, constants, functions and the script object's members as the
// user types, rewrites recognised words in the letter case of its lists, pastes the clipboard
// as plain text, inserts a tab for the Tab key and keeps its own formatting out of the undo
// history (undo suspended while it colours).
//
// Change tracking: the rich edit announces each change before it happens (kind and range);
// after it, the change notification colours the touched lines or, when the kind says the
// change may reach anywhere, the whole text. User-interface thread only.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/RichEditCtrl.h"

// Word lists of the hotkey maker (each word with a space before and after it).
extern const char* const kScriptKeywords;
extern const char* const kScriptConstants;
extern const char* const kScriptFunctions;
extern const char* const kScriptObjectMembers;

enum class ScriptTokenClass { Plain, Comment, Number, String, Keyword, Constant, Function, ObjectMember };

// One token of a scan: characters [start, end) of the scanned text (character positions).
struct ScriptToken {
    int start;
    int end;
    ScriptTokenClass cls;
};
// A word to be written in the letter case of its list: characters [start, start + text length).
struct ScriptRewrite {
    int start;
    std::string text;
};

class CScriptEditCtrl : public pf::RichEditCtrl {
public:
    CScriptEditCtrl();

    // Tab stops, fixed-pitch default format (protected), change and selection notifications.
    void InitFormat();

    void SetCaseSensitive(bool caseSensitive);
    void SetChangeCase(bool changeCase);   // auto-case: rewrite recognised words in the lists' case
    void SetStringDelimiters(std::string_view delimiters);
    void SetStringQuotes(std::string_view delimiters) { SetStringDelimiters(delimiters); }
    void SetCommentChars(char first, char second = 0);
    void SetCommentWord(std::string_view word);
    void SetKeywords(std::string_view list);
    void SetConstants(std::string_view list);
    void SetFunctions(std::string_view list);
    void SetObjectMembers(std::string_view list);

    // Position of " word " in the (lower-case) list, or -1.
    int FindKeyword(std::string_view word) const;
    int FindConstant(std::string_view word) const;
    int FindFunction(std::string_view word) const;
    int FindObjectMember(std::string_view word) const;
    bool IsStringDelimiter(char c) const;

    // Colour and bold on [start, end), unless it already looks so; undo suspended.
    void SetRangeFormat(int start, int end, bool bold, pf::COLORREF colour);
    // Rewrites [start, end) with text (auto-case only); undo suspended.
    void ReplaceRange(int start, int end, std::string_view text);

    void Colorize(int start, int end);
    void ColorizeLines(int a, int b);   // from the start of a's line to the end of b's
    void ColorizeAll();

    // The tokens of `text` and the case rewrites the lists ask for (no window needed).
    void Scan(std::string_view text, std::vector<ScriptToken>& tokens, std::vector<ScriptRewrite>& rewrites) const;
    static pf::CHARFORMAT FormatOf(ScriptTokenClass cls);   // colour and bold of a class

    bool IsColorizing() const { return colorizing_; }
    int LastChangeKind() const { return changeKind_; }

protected:
    bool OnBeforeChange(const pf::RichChangeInfo& change) override;
    bool PutClipboardText(std::string_view text) override;
    std::optional<std::string> GetClipboardText() override;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;
    pf::UINT OnGetDlgCode() override;
    bool OnChange();

    PF_DECLARE_MESSAGE_MAP()

private:
    struct WordList {
        std::string list;    // as set
        std::string lower;   // lower-case copy (a plain copy when case sensitive)
        std::unordered_map<std::string, int> index;   // word of `lower` -> its first " word "
    };
    void SetList(WordList& w, std::string_view list);
    int Find(const WordList& w, std::string_view word) const;
    void PastePlain();

    bool caseSensitive_ = false;
    bool changeCase_ = true;
    char commentFirst_ = 0;
    char commentSecond_ = 0;
    std::string commentWord_;
    std::string delimiters_ = "\"";
    WordList keywords_, constants_, functions_, members_;

    bool colorizing_ = false;
    bool pasting_ = false;
    bool settingText_ = false;
    int pasteStart_ = 0;
    int changeKind_ = 0;
    int changeStart_ = 0;
    int changeEnd_ = 0;
    std::vector<int> tabStops_;
};

// The hotkey maker's set-up: InitFormat, case-insensitive lists, '"' strings, apostrophe
// comments, the comment word "rem" and the four word lists.
void InstallHotkeyScriptSetup(CScriptEditCtrl& edit);
