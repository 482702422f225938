/*
 * Binds keys to command ids and turns key messages into commands. m_current owns the editable key
 * list of each command; UpdateFrameTable flattens it into m_table and the frame's table.
 * TranslateKey reads m_table while the key text queries read m_current, so an edit reaches them at
 * once but typed keys only after UpdateFrameTable. Register commands before loading a file,
 * because records for unknown ids are skipped. Locked keys stay out of both the file and the saved
 * defaults.
 */
#include "hotkeys/AcceleratorManager.h"

#include <algorithm>

#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"

// Change the written bound together with the rows: one row too few still compiles and leaves an
// empty last entry.
const HotkeyCommand g_HotkeyCommands[23] = {
    {ID_HK_STOCK_BUY, "STOCK BUY"},
    {ID_HK_STOCK_SELL, "STOCK SELL"},
    {ID_HK_STOCK_SHORT_SELL, "STOCK SHORT SELL"},
    {ID_HK_STOCK_BID, "STOCK BID"},
    {ID_HK_STOCK_OFFER, "STOCK OFFER"},
    {ID_HK_STOCK_SHORT_OFFER, "STOCK SHORT OFFER"},
    {ID_HK_STOCK_RESERVE, "STOCK RESERVE ORDER"},
    {ID_HK_STOCK_STOP, "STOCK STOP ORDER"},
    {ID_HK_STOCK_SELL_ALL_LONGS, "STOCK SELL ALL LONGS"},
    {ID_HK_STOCK_BUY_ALL_SHORTS, "STOCK BUY ALL SHORTS"},
    {ID_HK_STOCK_EXIT_ALL, "STOCK EXIT ALL POSITIONS"},
    {ID_HK_STOCK_CANCEL_ACTIVE_BOX, "STOCK CANCEL ALL ORDERS FOR THE ACTIVE BOX"},
    {ID_HK_STOCK_CANCEL_FIRST, "STOCK CANCEL FIRST ORDER"},
    {ID_HK_STOCK_CANCEL_ALL, "STOCK CANCEL ALL ORDERS"},
    {ID_HK_STOCK_AUTO_SHORT, "STOCK AUTO SHORT SELL"},
    {ID_HK_FUTURE_BUY, "FUTURE BUY"},
    {ID_HK_FUTURE_SELL, "FUTURE SELL"},
    {ID_HK_FUTURE_BID, "FUTURE BID"},
    {ID_HK_FUTURE_OFFER, "FUTURE OFFER"},
    {ID_HK_CANCEL_LAST, "CANCEL LAST ORDER"},
    {ID_HK_CLEAR_SYMBOL, "CLEAR SYMBOL FIELD"},
    {ID_HK_QUICK_SHARE, "QUICK SHARE CHANGE"},
    {ID_HK_CANCEL_REPLACE, "CANCEL REPLACE"},
};

namespace {

// Low half of the first word of a bindings array; ApplyWords refuses an array without it.
constexpr uint32_t kMarker = 0xFFFF;

// The frame's tables live in the resource registry, which never forgets an id: each rebuilt
// table gets an id of its own from a range no resource table uses.
uint32_t NextTableId() {
    // One counter serves every manager in the process, so two frames do not receive the same id.
    static uint32_t next = 0x4B560000u;
    return next++;
}

void CopyBindings(const CAcceleratorManager::BindingMap& from, CAcceleratorManager::BindingMap& to) {
    // Clearing first drops commands that `from` lacks, and ends every list pointer FindCommand
    // gave out for `to`.
    to.clear();
    for (const auto& [id, list] : from) to[id] = std::make_unique<CKeyBindingList>(*list);
}

}  // namespace

CAcceleratorManager::CAcceleratorManager() = default;

// Saving needs a key path from LoadKeyboardFile. CopyFrom passes on neither that path nor the
// auto-save flag, so a copy made for editing does not gain the right to save on exit.
CAcceleratorManager::~CAcceleratorManager() {
    // A refused file holds the user's bindings as far as we know: never written over unasked.
    if (m_bAutoSave && !m_strRegistryKey.empty() && !m_bFileRefused && !Write())
        pf::MessageBox("CAcceleratorManager::~CAcceleratorManager\nError in CAcceleratorManager::Write...", {},
                       pf::MB_OK);
}

// Installs nothing yet: the frame gets its keys at the next UpdateFrameTable. The pointer is
// borrowed, so the frame must outlive its use there.
void CAcceleratorManager::AttachFrame(pf::FrameWnd* frame, bool autoSave) {
    m_pFrame = frame;
    m_bAutoSave = autoSave;
}

bool CAcceleratorManager::RegisterCommand(uint16_t id, std::string_view name) {
    uint16_t existing = 0;
    if (LookupName(name, existing)) return false;
    m_current[id] = std::make_unique<CKeyBindingList>(id, std::string(name));
    m_names.emplace_back(std::string(name), id);
    return true;
}

// `id` is left as it was when no name matches; letter case counts.
bool CAcceleratorManager::LookupName(std::string_view name, uint16_t& id) const {
    for (const auto& [n, i] : m_names)
        if (n == name) {
            id = i;
            return true;
        }
    return false;
}

CKeyBindingList* CAcceleratorManager::FindCommand(uint16_t id) {
    auto it = m_current.find(id);
    return it == m_current.end() ? nullptr : it->second.get();
}

const CKeyBindingList* CAcceleratorManager::FindCommand(uint16_t id) const {
    auto it = m_current.find(id);
    return it == m_current.end() ? nullptr : it->second.get();
}

bool CAcceleratorManager::UpdateFrameTable() {
    std::vector<pf::AccelEntry> entries;
    for (const auto& [id, list] : m_current)
        for (size_t i = 0; i < list->GetCount(); ++i) {
            const CAccelsOb* a = list->GetAt(i);
            // A hotkey is a key code, whatever flags a file brought: never a character entry,
            // which typed text would match.
            entries.push_back(pf::AccelEntry{static_cast<uint8_t>(a->m_cFlags | pf::FVIRTKEY), a->m_wKey, id});
        }
    // An empty table is installed too: a key removed last must stop working at once.
    if (m_pFrame != nullptr) {
        const uint32_t tableId = NextTableId();
        // Leaving here keeps the previous m_table, so TranslateKey goes on with the last entries
        // that were installed.
        if (pf::RegisterAccelerators(tableId, entries) != 0 || !m_pFrame->LoadAccelTable(tableId)) return false;
    }
    m_table = std::move(entries);
    return true;
}

// Works once. Call it after the built-in keys are added and before the user's file is loaded, or
// the user's keys become the defaults.
bool CAcceleratorManager::SaveDefaults() {
    if (m_bDefaultsSaved) return false;
    for (const auto& [id, list] : m_current) {
        auto copy = std::make_unique<CKeyBindingList>(id, list->GetName());
        for (size_t i = 0; i < list->GetCount(); ++i)
            if (!list->GetAt(i)->m_bLocked) copy->AddKey(*list->GetAt(i));
        if (copy->GetCount() > 0) m_defaults[id] = std::move(copy);
    }
    m_bDefaultsSaved = true;
    return true;
}

// Every command is stripped first, so one without saved defaults ends with just its locked keys.
// The frame is not told; UpdateFrameTable must follow.
void CAcceleratorManager::ResetToDefaults() {
    for (auto& [id, list] : m_current) list->RemoveUnlocked();
    for (const auto& [id, defaults] : m_defaults) {
        CKeyBindingList* list = FindCommand(id);
        if (list == nullptr) continue;
        for (size_t i = 0; i < defaults->GetCount(); ++i) list->AddKey(*defaults->GetAt(i));
    }
}

void CAcceleratorManager::CopyFrom(const CAcceleratorManager& other) {
    // CopyBindings clears its target first, so copying onto itself would lose every binding.
    if (this == &other) return;
    CopyBindings(other.m_current, m_current);
    CopyBindings(other.m_defaults, m_defaults);
    m_names = other.m_names;
    m_bDefaultsSaved = other.m_bDefaultsSaved;
    m_strFilePath = other.m_strFilePath;
    m_bFileRefused = other.m_bFileRefused;
    m_strRefusedCopy = other.m_strRefusedCopy;
    m_strRefusedReason = other.m_strRefusedReason;
}

std::vector<uint32_t> CAcceleratorManager::BuildWords() const {
    // The first word is a placeholder, since the record count is known only at the end. One
    // command with id 0x0102 and two unlocked keys gives 0x0001FFFF, 0x00020102 and then the two
    // packed keys.
    std::vector<uint32_t> words{0};
    uint32_t records = 0;
    for (const auto& [id, list] : m_current) {
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < list->GetCount(); ++i)
            if (!list->GetAt(i)->m_bLocked) keys.push_back(list->GetAt(i)->PackDword());
        if (keys.empty()) continue;
        words.push_back((static_cast<uint32_t>(keys.size()) << 16) | id);
        words.insert(words.end(), keys.begin(), keys.end());
        ++records;
    }
    words[0] = (records << 16) | kMarker;
    return words;
}

std::vector<uint8_t> CAcceleratorManager::EncodeWords(const std::vector<uint32_t>& words) {
    auto ar = pf::Archive::ForStoring();
    ar.WriteCount(words.size());
    for (uint32_t w : words) ar << w;
    return ar.Bytes();
}

bool CAcceleratorManager::DecodeWords(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& words) {
    try {
        auto ar = pf::Archive::ForLoading(bytes);
        const size_t count = ar.ReadCount();
        // Tested before the vector is allocated, so a false count cannot ask for huge memory: with
        // 40 bytes left, at most 10 words pass.
        if (count > ar.Remaining() / 4) return false;
        std::vector<uint32_t> out(count);
        for (uint32_t& w : out) ar >> w;
        if (!ar.AtEnd()) return false;
        // The caller's array changes only after the full read succeeded.
        words = std::move(out);
        return true;
    } catch (const pf::ArchiveError&) {
        return false;
    }
}

bool CAcceleratorManager::ApplyWords(const std::vector<uint32_t>& words) {
    // An empty array is valid and changes nothing.
    if (words.empty()) return true;
    if ((words[0] & 0xFFFF) != kMarker) return false;
    // The whole array is checked before anything changes.
    const uint32_t records = words[0] >> 16;
    size_t pos = 1;
    for (uint32_t r = 0; r < records; ++r) {
        if (pos >= words.size()) return false;
        const size_t keys = words[pos] >> 16;
        // pos is below the size here, so the subtraction cannot wrap. With 4 words and a header at
        // position 1, two keys fit and three are refused.
        if (keys > words.size() - pos - 1) return false;
        pos += 1 + keys;
    }
    if (pos != words.size()) return false;

    // The second pass needs no bounds tests because the first walked the same records to the exact
    // end.
    pos = 1;
    for (uint32_t r = 0; r < records; ++r) {
        const uint32_t header = words[pos++];
        const size_t keys = header >> 16;
        CKeyBindingList* list = FindCommand(static_cast<uint16_t>(header & 0xFFFF));
        // A record replaces the command's unlocked keys, so one with zero keys clears them; locked
        // keys stay.
        if (list != nullptr) list->RemoveUnlocked();
        for (size_t k = 0; k < keys; ++k, ++pos) {
            // Keys of an unknown command are still stepped over, so that pos lands on the next
            // header.
            if (list == nullptr) continue;
            auto accel = std::make_unique<CAccelsOb>();
            accel->UnpackDword(words[pos]);
            list->AddKey(std::move(accel));
        }
    }
    return true;
}

// False means either no file or a refused one; m_bFileRefused tells them apart. The file read is
// m_strFilePath, not `keyPath`, which is just remembered.
bool CAcceleratorManager::LoadKeyboardFile(HotkeyRegistryRoot root, std::string_view keyPath) {
    m_registryRoot = root;
    m_strRegistryKey = std::string(keyPath);
    m_bFileRefused = false;
    m_strRefusedCopy.clear();
    m_strRefusedReason.clear();
    bool notFound = false;
    const auto text = pf::ReadFileText(m_strFilePath, &m_strRefusedReason, &notFound);
    // A missing or empty file is not marked refused, so a later Write may create it.
    if ((!text && notFound) || (text && text->empty())) {   // an empty file is as good as none
        m_strRefusedReason.clear();
        return false;
    }
    std::vector<uint32_t> words;
    if (text && DecodeWords(std::vector<uint8_t>(text->begin(), text->end()), words) && ApplyWords(words)) {
        UpdateFrameTable();
        return true;
    }
    // Reached both when the file exists but cannot be read, keeping the reader's reason, and when
    // its contents do not decode.
    m_bFileRefused = true;
    if (text) m_strRefusedReason = "not a key bindings file";
    std::string copyError;
    // m_strRefusedCopy stays empty when the copy fails, and that makes Write refuse.
    if (const auto copy = pf::KeepCopyAside(m_strFilePath, &copyError)) m_strRefusedCopy = *copy;
    else if (text) m_strRefusedReason += "; no copy could be kept: " + copyError;
    return false;
}

// Once a copy is kept, an explicit call may replace the refused file, though the destructor still
// will not.
bool CAcceleratorManager::Write() const {
    // A refused file no copy could be made of is the only record of the user's bindings.
    if (m_bFileRefused && m_strRefusedCopy.empty()) return false;
    return static_cast<bool>(pf::WriteFileAtomic(m_strFilePath, EncodeWords(BuildWords())));
}

// Locked keys count as bound too, and letter case is ignored.
bool CAcceleratorManager::IsKeyTextBound(std::string_view keyText) const {
    for (const auto& [id, list] : m_current)
        for (size_t i = 0; i < list->GetCount(); ++i)
            if (pf::EqualsNoCase(list->GetAt(i)->GetString(), keyText)) return true;
    return false;
}

bool CAcceleratorManager::IsClearSymbolKey(std::string_view keyText) const {
    return IsKeyBoundToCommand(keyText, ID_HK_CLEAR_SYMBOL);
}

bool CAcceleratorManager::HasKeyBindings() const {
    return std::any_of(m_current.begin(), m_current.end(), [](const auto& e) { return e.second->GetCount() > 0; });
}

bool CAcceleratorManager::IsKeyBoundToCommand(std::string_view keyText, int commandId) const {
    // Without this test the cast would cut 0x10001 to 1 and answer for another command.
    if (commandId < 0 || commandId > 0xFFFF) return false;
    const CKeyBindingList* list = FindCommand(static_cast<uint16_t>(commandId));
    if (list == nullptr) return false;
    for (size_t i = 0; i < list->GetCount(); ++i)
        if (pf::EqualsNoCase(list->GetAt(i)->GetString(), keyText)) return true;
    return false;
}

uint16_t CAcceleratorManager::TranslateKey(const pf::MSG& msg, std::string* keyText) const {
    // Cleared before any return, so the caller does not see an earlier key's text when 0 comes
    // back.
    if (keyText != nullptr) keyText->clear();
    if (msg.message != pf::WM_KEYDOWN && msg.message != pf::WM_SYSKEYDOWN) return 0;
    const pf::AccelEntry* e = pf::TranslateKeyMessage(msg, m_table);
    if (e == nullptr) return 0;
    // The text is built from the matched table entry rather than from the message.
    if (keyText != nullptr) *keyText = BuildKeyTextFromFlags(e->flags, static_cast<uint16_t>(e->key));
    return static_cast<uint16_t>(e->cmd);
}
