/*
 * Keeps the hotkey scripts in memory, stores them in an archive file and runs the one whose key
 * text matches. A script holds fixed-size UTF-8 buffers that SetField fills, while WriteField and
 * ReadField convert them to and from code page 932. Save encodes the whole list before writing,
 * and Load appends only after the whole file has decoded. A key run goes from RunHotkeyScript,
 * which prepares the shared script object, to RunHotkeyScriptText, which builds a new engine and
 * resets the global error state.
 */
#include "hotkeys/ScriptHotkeyList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptImplObj.h"
#include "platform/archive/ObArray.h"
#include "platform/base/Codepage.h"
#include "platform/base/File.h"
#include "shell/ClientApp.h"

PF_IMPLEMENT_SERIAL(CScriptHotkeyObj, 1)

CScriptHotkeyList g_ScriptHotkeys;

namespace {

pf::script::Limits MakeDefaultLimits() {
    pf::script::Limits limits;
    // A hotkey script places a few orders and reads a few rows; a million steps or two seconds
    // is far past any honest one and short enough that a runaway loop costs the user little.
    limits.maxSteps = 1'000'000;
    limits.maxTime = std::chrono::milliseconds(2000);
    limits.maxStringLength = size_t{1} << 20;
    limits.maxArrayElements = size_t{1} << 20;
    limits.maxMemory = size_t{64} << 20;
    return limits;
}

pf::script::Limits g_limits = MakeDefaultLimits();

// The longest prefix of UTF-8 `s` of at most `n` bytes that ends on a character boundary.
size_t Utf8Cut(std::string_view s, size_t n) {
    // Past this line n is below the size, so s[n] exists. Bytes of the form 10xxxxxx continue a
    // character: with n = 127 and a three-byte character at 126 to 128, the loop steps back once
    // and the result is 126.
    if (s.size() <= n) return s.size();
    while (n > 0 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest prefix of code-page-932 `s` of at most `n` bytes that ends on a character boundary.
size_t Cp932Cut(std::string_view s, size_t n) {
    // Scans from the front because a trail byte can have the value of a lead byte or of ASCII, so
    // stepping back as Utf8Cut does could split a pair. For the bytes 82 A0 82 A2 and n = 3, the
    // first pair fits, the second would end at 4, and the result is 2.
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = IsCp932Lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + len > n) break;
        i += len;
    }
    return i;
}

// Needs a size of at least 1. The text takes at most size - 1 bytes, so the memset writes at least
// one zero, and it also clears what a longer earlier text left behind.
void SetField(char* field, size_t size, std::string_view text) {
    const size_t n = Utf8Cut(text, size - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

std::string_view FieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

// Writes exactly size bytes whatever the text length, since ReadField takes the same count. The
// cut is made on the converted bytes, because characters have other lengths in the two encodings.
void WriteField(pf::Archive& ar, const char* field, size_t size) {
    const std::string cp = pf::Utf8ToCp932(FieldText(field, size));
    std::vector<char> block(size, 0);
    std::memcpy(block.data(), cp.data(), Cp932Cut(cp, size - 1));
    ar.Write(block.data(), size);
}

void ReadField(pf::Archive& ar, char* field, size_t size) {
    std::vector<char> block(size);
    ar.Read(block.data(), size);
    std::string_view cp(block.data(), strnlen(block.data(), size));
    cp = cp.substr(0, Cp932Cut(cp, size - 1));
    // Japanese text grows in UTF-8, so SetField may cut again: 63 two-byte kana take 126 bytes of
    // a 128-byte name block, become 189 bytes, and 42 of them (126 bytes) are kept.
    SetField(field, size, pf::Cp932ToUtf8(cp));
}

// Folds only the letters A to Z; the bytes of multi-byte UTF-8 characters are compared as they
// are.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

// ------------------------------------------------------------------ CScriptHotkeyObj

CScriptHotkeyObj::CScriptHotkeyObj() {
    std::memset(m_szScript, 0, sizeof m_szScript);
    std::memset(m_szName, 0, sizeof m_szName);
    std::memset(m_szHotkey, 0, sizeof m_szHotkey);
    std::memset(m_szExtra, 0, sizeof m_szExtra);
}

CScriptHotkeyObj::CScriptHotkeyObj(const CScriptHotkeyObj& other) : pf::Object() { *this = other; }

CScriptHotkeyObj& CScriptHotkeyObj::operator=(const CScriptHotkeyObj& other) {
    // memcpy must not be given overlapping buffers, which self-assignment would do.
    if (this == &other) return *this;
    std::memcpy(m_szScript, other.m_szScript, sizeof m_szScript);
    std::memcpy(m_szName, other.m_szName, sizeof m_szName);
    std::memcpy(m_szHotkey, other.m_szHotkey, sizeof m_szHotkey);
    std::memcpy(m_szExtra, other.m_szExtra, sizeof m_szExtra);
    m_nNumber = other.m_nNumber;
    return *this;
}

CScriptHotkeyObj::CScriptHotkeyObj(std::string_view script, std::string_view name, std::string_view hotkey)
    : CScriptHotkeyObj() {
    SetScript(script);
    SetName(name);
    SetHotkey(hotkey);
}

std::string_view CScriptHotkeyObj::GetScript() const { return FieldText(m_szScript, kScriptSize); }
std::string_view CScriptHotkeyObj::GetName() const { return FieldText(m_szName, kNameSize); }
std::string_view CScriptHotkeyObj::GetHotkey() const { return FieldText(m_szHotkey, kHotkeySize); }
std::string_view CScriptHotkeyObj::GetExtra() const { return FieldText(m_szExtra, kExtraSize); }
void CScriptHotkeyObj::SetScript(std::string_view text) { SetField(m_szScript, kScriptSize, text); }
void CScriptHotkeyObj::SetName(std::string_view text) { SetField(m_szName, kNameSize, text); }
void CScriptHotkeyObj::SetHotkey(std::string_view text) { SetField(m_szHotkey, kHotkeySize, text); }

// The blocks carry no names or lengths, so both branches must keep the same order and sizes; that
// order differs from the one the members are declared in.
void CScriptHotkeyObj::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        WriteField(ar, m_szName, kNameSize);
        WriteField(ar, m_szHotkey, kHotkeySize);
        WriteField(ar, m_szScript, kScriptSize);
        WriteField(ar, m_szExtra, kExtraSize);
        ar << m_nNumber;
        return;
    }
    ReadField(ar, m_szName, kNameSize);
    ReadField(ar, m_szHotkey, kHotkeySize);
    ReadField(ar, m_szScript, kScriptSize);
    ReadField(ar, m_szExtra, kExtraSize);
    ar >> m_nNumber;
}

// ------------------------------------------------------------------ the file

std::vector<uint8_t> EncodeScriptHotkeys(const CScriptHotkeyArray& scripts) {
    pf::ObArray array;
    array.items.reserve(scripts.size());
    // Non-owning: the array only lends the scripts to the archive.
    for (const auto& s : scripts) array.items.emplace_back(std::shared_ptr<pf::Object>(), s.get());
    auto ar = pf::Archive::ForStoring();
    ar.WriteObject(&array);
    return ar.Bytes();
}

std::optional<CScriptHotkeyArray> DecodeScriptHotkeys(std::span<const uint8_t> bytes) {
    try {
        auto ar = pf::Archive::ForLoading(bytes);
        auto array = ar.ReadObjectAs<pf::ObArray>();
        // Bytes left over after the array count as damage, just as a missing array does.
        if (!array || !ar.AtEnd()) return std::nullopt;
        CScriptHotkeyArray out;
        std::unordered_set<const pf::Object*> seen;
        for (const auto& item : array->items) {
            // The program never writes a null or a back-reference into this array; a file that
            // has them was not written by it (and back-references would multiply 66 KB copies).
            if (!item || !item->IsKindOf(CScriptHotkeyObj::classInfo) || !seen.insert(item.get()).second)
                return std::nullopt;
            out.push_back(std::make_unique<CScriptHotkeyObj>(static_cast<const CScriptHotkeyObj&>(*item)));
        }
        return out;
    } catch (const pf::ArchiveError&) {
        return std::nullopt;
    }
}

// ------------------------------------------------------------------ running

pf::script::Limits GetHotkeyScriptLimits() { return g_limits; }
void SetHotkeyScriptLimits(const pf::script::Limits& limits) { g_limits = limits; }

int32_t RunHotkeyScriptText(std::string_view script, CScriptImplObj& object) {
    // -1 and 0 stand for no error, so a failure left by an earlier run cannot be taken for this
    // one's.
    g_ScriptErrorLine = -1;
    g_ScriptErrorCode = 0;
    auto host = object.GetHostObject();
    if (!host) {
        // Our engine has no other set-up step that can fail; the script is refused, the
        // program goes on.
        CheckScriptResult(kScriptE_FAIL, "IActiveScript::AddNamedItem()");
        return static_cast<int32_t>(kScriptE_FAIL);
    }
    // The limits, site and named item must be in place before Execute, since the script's
    // top-level code runs inside that call and may use the object at once.
    pf::script::Engine engine;
    engine.SetLimits(g_limits);
    engine.SetSite(&g_HotkeyScriptSite);
    g_HotkeyScriptSite.SetItem(&object);
    engine.AddNamedItem(CScriptImplObj::kItemName, host);
    return engine.Execute(script) ? 0 : static_cast<int32_t>(kScriptE_FAIL);
}

bool ScriptHotkeysEnabled() { return g_HotkeysEnabled.load() == 1; }

// ------------------------------------------------------------------ CScriptHotkeyList

CScriptHotkeyList::CScriptHotkeyList() = default;
// Defined here, where CScriptImplObj is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CScriptHotkeyList::~CScriptHotkeyList() = default;

CScriptImplObj& CScriptHotkeyList::ScriptObject() {
    // Made on first use: the list is a global built before the script object's own globals.
    if (!m_scriptObj) {
        m_scriptObj = std::make_unique<CScriptImplObj>();
        // The object's destruction reaches the script site, another global: the global list
        // lets its object go at exit before any global built at start-up is destroyed.
        if (this == &g_ScriptHotkeys) std::atexit([] { g_ScriptHotkeys.m_scriptObj.reset(); });
    }
    return *m_scriptObj;
}

// With skip = 2 the entry at index 2 is passed over, so a script can be checked without meeting
// itself.
bool CScriptHotkeyList::IsNameUnique(std::string_view name, int skip) const {
    for (size_t i = 0; i < m_scripts.size(); ++i)
        if (static_cast<int>(i) != skip && m_scripts[i]->GetName() == name) return false;
    return true;
}

bool CScriptHotkeyList::IsHotkeyUnique(std::string_view keyText, int skip) const {
    if (keyText.empty()) return true;
    if (const CAcceleratorManager* keys = GetAppAcceleratorManager(); keys != nullptr && keys->IsKeyTextBound(keyText))
        return false;
    for (size_t i = 0; i < m_scripts.size(); ++i)
        if (static_cast<int>(i) != skip && m_scripts[i]->GetHotkey() == keyText) return false;
    return true;
}

bool CScriptHotkeyList::Add(std::string_view script, std::string_view name, std::string_view keyText) {
    if (!IsNameUnique(name, -1) || !IsHotkeyUnique(keyText, -1)) return false;
    m_scripts.push_back(std::make_unique<CScriptHotkeyObj>(script, name, keyText));
    return true;
}

void CScriptHotkeyList::RemoveAll() { m_scripts.clear(); }

bool CScriptHotkeyList::Save(const std::string& path, std::string* error) const {
    const pf::IoResult written = pf::WriteFileAtomic(path, EncodeScriptHotkeys(m_scripts));
    if (!written && error != nullptr) *error = written.error;
    return static_cast<bool>(written);
}

// Adds to what is already held with no uniqueness check, so loading the same file twice doubles
// the scripts; call RemoveAll first to replace them.
bool CScriptHotkeyList::Load(const std::string& path) {
    const auto bytes = pf::ReadFileBytes(path);
    if (!bytes) return false;
    auto read = DecodeScriptHotkeys(*bytes);
    if (!read) return false;
    for (auto& s : *read) m_scripts.push_back(std::move(s));
    return true;
}

bool CScriptHotkeyList::Save() const { return Save(m_filePath); }
bool CScriptHotkeyList::Load() { return Load(m_filePath); }

bool CScriptHotkeyList::HasHotkey(std::string_view keyText) const {
    return std::any_of(m_scripts.begin(), m_scripts.end(),
                       [&](const auto& s) { return s->GetHotkey() == keyText; });
}

bool CScriptHotkeyList::ScriptUsesKeyText(std::string_view keyText) const {
    if (keyText.empty()) return false;
    return std::any_of(m_scripts.begin(), m_scripts.end(),
                       [&](const auto& s) { return EqualNoCase(s->GetHotkey(), keyText); });
}

// True means a matching script was started, not that it ran without error, as the result of
// RunHotkeyScriptText is not passed on. Of several scripts with one key text, the first in the
// list runs.
bool CScriptHotkeyList::RunHotkeyScript(std::string_view keyText, IScriptBox& box) {
    // An empty key text belongs to scripts that no key runs.
    if (keyText.empty() || !ScriptHotkeysEnabled()) return false;
    if (!box.ScriptCheckReadyToTrade()) return false;
    const auto it = std::find_if(m_scripts.begin(), m_scripts.end(),
                                 [&](const auto& s) { return s->GetHotkey() == keyText; });
    if (it == m_scripts.end()) return false;
    // The script may reach the maker (a message box), which may replace this list: run a copy.
    const std::string script((*it)->GetScript());
    CScriptImplObj& obj = ScriptObject();
    // Reset comes first, so that nothing it clears can undo the box and live flag set for this
    // run.
    obj.Reset();
    obj.SetBox(&box);
    obj.SetLive(true);
    RunHotkeyScriptText(script, obj);
    return true;
}

void CScriptHotkeyList::AppendCopy(const CScriptHotkeyObj& script) {
    m_scripts.push_back(std::make_unique<CScriptHotkeyObj>(script));
}

// An index past the end is ignored. Later scripts move down by one, so after RemoveAt(1) the
// script from index 2 is at index 1.
void CScriptHotkeyList::RemoveAt(size_t i) {
    if (i < m_scripts.size()) m_scripts.erase(m_scripts.begin() + static_cast<std::ptrdiff_t>(i));
}

// Assigns into the existing object, so a reference got from At(i) stays valid and shows the new
// script. An index past the end does nothing.
void CScriptHotkeyList::ReplaceAt(size_t i, const CScriptHotkeyObj& script) {
    if (i < m_scripts.size()) *m_scripts[i] = script;
}

void CScriptHotkeyList::CopyFrom(const CScriptHotkeyList& from) {
    // Copying a list onto itself would clear the source before it is read. The file path and the
    // script object are not copied.
    if (&from == this) return;
    m_scripts.clear();
    for (const auto& s : from.m_scripts) AppendCopy(*s);
}
