// The script editor's colourer on any text: the text set into the editor, then one character
// typed into it. The runs cover the text, each with the look of one of the token classes or
// the plain one, and the text changes at most in the letter case of its words.
// link: hotkeys
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "hotkeys/ScriptEditCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace {

struct Host {
    pf::MessageLoop loop;
    pf::Wnd parent;
    CScriptEditCtrl edit;
    Host() {
        parent.Create(nullptr, pf::MakeRect(0, 0, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW, "fuzz");
        edit.Create(&parent, pf::MakeRect(0, 0, 300, 200), 1002, pf::WS_CHILD | pf::WS_VISIBLE | pf::ES_MULTILINE, "");
        InstallHotkeyScriptSetup(edit);
    }
};

bool KnownLook(const pf::CHARFORMAT& cf) {
    if (cf.dwEffects & pf::CFE_AUTOCOLOR) return false;
    const bool bold = (cf.dwEffects & pf::CFE_BOLD) != 0;
    for (ScriptTokenClass c : {ScriptTokenClass::Plain, ScriptTokenClass::Comment, ScriptTokenClass::Number,
                               ScriptTokenClass::String, ScriptTokenClass::Keyword, ScriptTokenClass::Constant,
                               ScriptTokenClass::Function, ScriptTokenClass::ObjectMember}) {
        const pf::CHARFORMAT f = CScriptEditCtrl::FormatOf(c);
        if (f.crTextColor == cf.crTextColor && ((f.dwEffects & pf::CFE_BOLD) != 0) == bold) return true;
    }
    return false;
}

// Texts inside the program are UTF-8 (files and frames are converted at their boundary):
// invalid sequences and NULs are dropped before the text reaches the editor.
std::string ValidUtf8(const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && c != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok) out.append(reinterpret_cast<const char*>(p + i), len);
        i += ok ? len : 1;
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void CheckRuns(const CScriptEditCtrl& edit) {
    std::string joined;
    for (const auto& [text, cf] : edit.GetFormattedRuns()) {
        FUZZ_CHECK(text.empty() || KnownLook(cf));
        joined += text;
    }
    FUZZ_CHECK(joined == edit.GetWindowText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host* host = new Host;   // kept: the window model's thread state goes before statics
    CScriptEditCtrl& edit = host->edit;
    const std::string set = ValidUtf8(data, size);

    std::vector<ScriptToken> tokens;
    std::vector<ScriptRewrite> rewrites;
    edit.Scan(set, tokens, rewrites);
    int last = 0;
    for (const ScriptToken& t : tokens) {
        FUZZ_CHECK(t.start >= last && t.end > t.start);
        last = t.end;
    }
    FUZZ_CHECK(static_cast<size_t>(last) <= set.size());

    edit.SetWindowText(set.c_str());
    FUZZ_CHECK(Lower(edit.GetWindowText()) == Lower(set));
    CheckRuns(edit);

    // A character typed somewhere recolours its lines only; the rules still hold.
    const int len = edit.GetTextLength();
    const int at = size > 0 ? data[0] % (len + 1) : 0;
    edit.SetSel(at, at);
    edit.SendMessage(pf::WM_CHAR, size > 1 ? data[1] % 0x60 + 0x20 : '"', 0);
    CheckRuns(edit);
    return 0;
}
