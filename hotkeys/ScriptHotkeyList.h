#pragma once
// Hotkey scripts: named VBScript programs bound to key texts. g_ScriptHotkeys is the list the
// stock box asks when a key-down matched no accelerator; it is kept in "ScriptHotkey.txt", an
// archive of one "CObArray" (schema 0) whose elements are "CScriptHotkeyObj" (schema 1), each
// as full fixed-size blocks: name 128, hotkey 64, script 65,536, extra 128, then a 32-bit int.
//
// Texts are UTF-8 in memory and code page 932 in the file; a text too long for its field is cut
// at a character boundary so that its terminator fits. Bytes after a terminator are zero.
// Reading is all or nothing: a damaged file is refused and the list keeps what it held. The
// file is rewritten through a temporary file and a rename.
//
// Threading: user-interface thread only; a script runs to completion inside the key message
// that started it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/script/Engine.h"

class IScriptBox;
class CScriptImplObj;

class CScriptHotkeyObj : public pf::Object {
    PF_DECLARE_SERIAL(CScriptHotkeyObj)
public:
    static constexpr size_t kScriptSize = 65536;
    static constexpr size_t kNameSize = 128;
    static constexpr size_t kHotkeySize = 64;
    static constexpr size_t kExtraSize = 128;

    CScriptHotkeyObj();
    CScriptHotkeyObj(const CScriptHotkeyObj& other);
    CScriptHotkeyObj& operator=(const CScriptHotkeyObj& other);
    CScriptHotkeyObj(std::string_view script, std::string_view name, std::string_view hotkey);

    void Serialize(pf::Archive& ar) override;

    std::string_view GetScript() const;
    std::string_view GetName() const;
    std::string_view GetHotkey() const;
    std::string_view GetExtra() const;
    int32_t GetNumber() const { return m_nNumber; }
    // Each cuts the text to its field (at a UTF-8 character boundary) and zeroes the rest.
    void SetScript(std::string_view text);
    void SetName(std::string_view text);
    void SetHotkey(std::string_view text);

    char m_szScript[kScriptSize];
    char m_szName[kNameSize];
    char m_szHotkey[kHotkeySize];
    char m_szExtra[kExtraSize];
    int32_t m_nNumber = 0;
};

using CScriptHotkeyArray = std::vector<std::unique_ptr<CScriptHotkeyObj>>;

// The archive of a list of scripts, and its reader: the scripts of `bytes`, or none when damaged.
std::vector<uint8_t> EncodeScriptHotkeys(const CScriptHotkeyArray& scripts);
std::optional<CScriptHotkeyArray> DecodeScriptHotkeys(std::span<const uint8_t> bytes);

// The limits every hotkey-script run and trial run has (steps and wall time among them).
pf::script::Limits GetHotkeyScriptLimits();
// For tests and benchmarks: replaces the limits above.
void SetHotkeyScriptLimits(const pf::script::Limits& limits);

// Sets up a fresh engine (the limits above, the site g_HotkeyScriptSite, `object` as the named
// item "HotkeyScriptObject"), loads `script` and runs its top-level code. Returns 0 when the
// script loaded and ran without an error, otherwise a failure code (negative); the site has
// reported the error (g_ScriptErrorLine / g_ScriptErrorCode). Used by the key runs (with the
// store's live object) and by the hotkey maker's compile check (with its own, not-live object).
int32_t RunHotkeyScriptText(std::string_view script, CScriptImplObj& object);

class CScriptHotkeyList {
public:
    CScriptHotkeyList();
    ~CScriptHotkeyList();
    CScriptHotkeyList(const CScriptHotkeyList&) = delete;
    CScriptHotkeyList& operator=(const CScriptHotkeyList&) = delete;

    // False when a script other than the one at `skip` (-1: none) has exactly this name.
    bool IsNameUnique(std::string_view name, int skip = -1) const;
    // True for an empty key text; false when the application's accelerator manager binds the
    // key text (case ignored) or a script other than the one at `skip` has exactly this text.
    bool IsHotkeyUnique(std::string_view keyText, int skip = -1) const;
    // Appends a script; false (nothing added) when the name or the key text is not unique.
    bool Add(std::string_view script, std::string_view name, std::string_view keyText);
    void RemoveAll();

    // "ScriptHotkey.txt" (or the path set below). Save: false when the file could not be
    // written (the old one then stays; the reason in *error when given). Load appends the file's scripts; false (nothing added)
    // when the file is missing or damaged.
    bool Save() const;
    bool Load();
    bool Save(const std::string& path, std::string* error = nullptr) const;
    bool Load(const std::string& path);
    void SetFilePath(std::string path) { m_filePath = std::move(path); }
    const std::string& GetFilePath() const { return m_filePath; }

    // True when some script's key text equals `keyText` exactly (letter case counts).
    bool HasHotkey(std::string_view keyText) const;
    // For the configuration dialog (CAccelDlgHelper::SetScriptKeyCheck): true when some
    // script's key text equals `keyText` with letter case ignored, so that a command can
    // never be given a key a script uses.
    bool ScriptUsesKeyText(std::string_view keyText) const;

    // Runs the script bound to `keyText` for the box: false when the box is not ready to trade,
    // no script has exactly this key text, or script keys are off ([HotKey] Enable not 1).
    bool RunHotkeyScript(std::string_view keyText, IScriptBox& box);

    // The scripts, for the hotkey maker's working copy.
    size_t GetCount() const { return m_scripts.size(); }
    const CScriptHotkeyObj& At(size_t i) const { return *m_scripts.at(i); }
    CScriptHotkeyObj& At(size_t i) { return *m_scripts.at(i); }
    void AppendCopy(const CScriptHotkeyObj& script);
    void RemoveAt(size_t i);
    void ReplaceAt(size_t i, const CScriptHotkeyObj& script);
    // Deletes every script, then appends copies of `from`'s (the maker's OK).
    void CopyFrom(const CScriptHotkeyList& from);
    const CScriptHotkeyArray& Scripts() const { return m_scripts; }

    // The object every key run uses (its box and live flag stay set until the next run).
    CScriptImplObj& ScriptObject();

private:
    CScriptHotkeyArray m_scripts;
    std::unique_ptr<CScriptImplObj> m_scriptObj;
    std::string m_filePath = "ScriptHotkey.txt";
};

extern CScriptHotkeyList g_ScriptHotkeys;

// Whether script keys are on: the [HotKey] Enable setting, as the box's hotkey commands read it.
bool ScriptHotkeysEnabled();
