#pragma once
// CAcceleratorManager: the one registry of hotkey commands. It maps command names to ids,
// keeps for every command the key combinations bound to it (a current and a default set),
// builds the main frame's accelerator table from the current set and stores that set in
// "KeyBoard.txt".
//
// "KeyBoard.txt" is an archive holding one array of 32-bit words: a count (16 bits, or 0xFFFF
// and 32 bits), then word 0 = (records << 16) | 0xFFFF and per record a header
// (keys << 16) | command id followed by the packed combinations. Only unlocked combinations
// are stored. The file is rewritten through a temporary file and a rename, and a damaged file
// (short, without the marker, records running past the array or leaving words over) is
// refused as a whole: the bindings stay as they were.
//
// Threading: user-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/KeyBinding.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Types.h"
#include "shell/controls/SymbolEdit.h"

namespace pf {
class FrameWnd;
}

// The registry root handed to LoadKeyboardFile; it is only remembered.
using HotkeyRegistryRoot = uintptr_t;
inline constexpr HotkeyRegistryRoot kHkeyCurrentUser = 0x80000001u;

// The hotkey commands.
inline constexpr uint16_t ID_HK_STOCK_BUY = 32845;
inline constexpr uint16_t ID_HK_STOCK_SELL = 32846;
inline constexpr uint16_t ID_HK_STOCK_SHORT_SELL = 32847;
inline constexpr uint16_t ID_HK_STOCK_BID = 233;
inline constexpr uint16_t ID_HK_STOCK_OFFER = 234;
inline constexpr uint16_t ID_HK_STOCK_SHORT_OFFER = 235;
inline constexpr uint16_t ID_HK_STOCK_RESERVE = 250;
inline constexpr uint16_t ID_HK_STOCK_STOP = 251;
inline constexpr uint16_t ID_HK_STOCK_SELL_ALL_LONGS = 252;
inline constexpr uint16_t ID_HK_STOCK_BUY_ALL_SHORTS = 253;
inline constexpr uint16_t ID_HK_STOCK_EXIT_ALL = 254;
inline constexpr uint16_t ID_HK_STOCK_CANCEL_ACTIVE_BOX = 464;
inline constexpr uint16_t ID_HK_STOCK_CANCEL_FIRST = 465;
inline constexpr uint16_t ID_HK_STOCK_CANCEL_ALL = 466;
inline constexpr uint16_t ID_HK_STOCK_AUTO_SHORT = 262;
inline constexpr uint16_t ID_HK_FUTURE_BUY = 203;
inline constexpr uint16_t ID_HK_FUTURE_SELL = 204;
inline constexpr uint16_t ID_HK_FUTURE_BID = 236;
inline constexpr uint16_t ID_HK_FUTURE_OFFER = 237;
inline constexpr uint16_t ID_HK_CANCEL_LAST = 249;
inline constexpr uint16_t ID_HK_CLEAR_SYMBOL = 480;
inline constexpr uint16_t ID_HK_QUICK_SHARE = 481;
inline constexpr uint16_t ID_HK_CANCEL_REPLACE = 485;

struct HotkeyCommand {
    uint16_t id;
    const char* name;
};
// The 23 commands in the order the application registers them.
extern const HotkeyCommand g_HotkeyCommands[23];

class CAcceleratorManager : public ISymbolEditHotkeys {
public:
    using BindingMap = std::map<uint16_t, std::unique_ptr<CKeyBindingList>>;

    CAcceleratorManager();
    ~CAcceleratorManager() override;
    CAcceleratorManager(const CAcceleratorManager&) = delete;
    CAcceleratorManager& operator=(const CAcceleratorManager&) = delete;

    // Where "KeyBoard.txt" is (default: in the current directory).
    void SetKeyboardFilePath(std::string path) { m_strFilePath = std::move(path); }
    const std::string& GetKeyboardFilePath() const { return m_strFilePath; }

    void AttachFrame(pf::FrameWnd* frame, bool autoSave);
    void Attach(pf::FrameWnd* frame, bool autoSave) { AttachFrame(frame, autoSave); }
    pf::FrameWnd* GetFrame() const { return m_pFrame; }

    // Registers a command; false (nothing changes) when the name is registered already.
    bool RegisterCommand(uint16_t id, std::string_view name);
    int AddCommand(uint16_t id, std::string_view name) { return RegisterCommand(id, name) ? 1 : 0; }
    // Builds the accelerator table from every combination of the current bindings (empty when
    // none is left) and installs it in the frame. False when the frame cannot take it.
    bool UpdateFrameTable();
    // Copies the current unlocked combinations into the defaults, once; false afterwards.
    bool SaveDefaults();
    bool RecordDefaults() { return SaveDefaults(); }
    // Reads "KeyBoard.txt" into the current bindings and rebuilds the frame's table. False
    // when the file is missing or refused; nothing changes then. The key path is remembered:
    // a manager with auto-save and a key path writes the file when destroyed, unless the
    // file was refused: then it is left as it was (a copy is kept beside it, see
    // GetRefusedFileCopy) and only an explicit Write replaces it.
    bool LoadKeyboardFile(HotkeyRegistryRoot root, std::string_view keyPath);
    // Whether the last LoadKeyboardFile found a file it could not use (damaged or unreadable).
    bool IsFileRefused() const { return m_bFileRefused; }
    // The copy of that file kept beside it ("KeyBoard.txt.bad"); empty when none could be made,
    // with the reason in GetRefusedReason().
    const std::string& GetRefusedFileCopy() const { return m_strRefusedCopy; }
    const std::string& GetRefusedReason() const { return m_strRefusedReason; }
    // Writes "KeyBoard.txt" from the current bindings; false when it cannot be written, and
    // when the file was refused and no copy of it could be kept.
    bool Write() const;
    // Every command's unlocked combinations replaced by the default ones.
    void ResetToDefaults();
    // An independent deep copy of names, current and default bindings and the defaults flag
    // (and the file's path and whether it was refused); frame, registry settings and auto-save
    // stay.
    void CopyFrom(const CAcceleratorManager& other);

    // Whether any combination of any command has the key text (letter case ignored).
    bool IsKeyTextBound(std::string_view keyText) const;
    // Whether "CLEAR SYMBOL FIELD" has a combination with the key text (letter case ignored).
    bool IsClearSymbolKey(std::string_view keyText) const;

    // What the symbol edit asks.
    bool HasKeyBindings() const override;
    bool IsKeyBoundToCommand(std::string_view keyText, int commandId) const override;

    // The accelerator translation of an order window: for a key-down, the command of the
    // installed table that matches the key with the modifiers held now (0 when none, and for a
    // printable key typed into a text field, which is the field's), and in *keyText the key
    // text of that very combination, so a window finds the template of the key that was
    // translated and never one of a key pressed earlier.
    uint16_t TranslateKey(const pf::MSG& msg, std::string* keyText = nullptr) const;
    // The table installed last (flags, key, command per combination).
    const std::vector<pf::AccelEntry>& GetFrameTable() const { return m_table; }

    // The word array "KeyBoard.txt" holds for the current bindings, and the archive bytes of a
    // word array; the reader of those bytes (none when they are damaged).
    std::vector<uint32_t> BuildWords() const;
    static std::vector<uint8_t> EncodeWords(const std::vector<uint32_t>& words);
    static bool DecodeWords(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& words);
    // Applies a word array to the current bindings; false (nothing changes) when the records
    // do not fit the array. An empty array loads nothing and is accepted.
    bool ApplyWords(const std::vector<uint32_t>& words);

    const BindingMap& GetCurrentBindings() const { return m_current; }
    const BindingMap& GetDefaultBindings() const { return m_defaults; }
    CKeyBindingList* FindCommand(uint16_t id);
    const CKeyBindingList* FindCommand(uint16_t id) const;
    // The registered names with their ids, in registration order.
    const std::vector<std::pair<std::string, uint16_t>>& GetCommandNames() const { return m_names; }
    bool LookupName(std::string_view name, uint16_t& id) const;
    bool GetDefaultsSaved() const { return m_bDefaultsSaved; }
    bool GetAutoSave() const { return m_bAutoSave; }
    const std::string& GetRegistryKey() const { return m_strRegistryKey; }

private:
    pf::FrameWnd* m_pFrame = nullptr;
    std::vector<std::pair<std::string, uint16_t>> m_names;
    BindingMap m_current;
    BindingMap m_defaults;
    bool m_bDefaultsSaved = false;
    HotkeyRegistryRoot m_registryRoot = kHkeyCurrentUser;
    std::string m_strRegistryKey;
    bool m_bAutoSave = false;
    std::string m_strFilePath = "KeyBoard.txt";
    std::vector<pf::AccelEntry> m_table;
    bool m_bFileRefused = false;
    std::string m_strRefusedCopy;
    std::string m_strRefusedReason;
};
