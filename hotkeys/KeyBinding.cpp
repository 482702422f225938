/*
 * Implements one key combination and the list of combinations owned by a command. A combination
 * turns into display text or a 32-bit word and back; the list copies deeply, so two lists never
 * share a combination object.
 */
#include "hotkeys/KeyBinding.h"

#include <algorithm>

#include "platform/ui/dlg/MessageBox.h"

void CAccelsOb::GetString(std::string& out) const {
    out.clear();
    if (m_wKey == 0) return;
    out = BuildKeyTextFromFlags(m_cFlags, 0);
    const char* name = GetVirtualKeyName(m_wKey);
    if (name == nullptr) {
        pf::MessageBox("Internal error : (CAccelsOb::GetString) m_wKey invalid", {}, pf::MB_OK);
        return;
    }
    if (!out.empty()) out += '+';
    out += name;
}

std::string CAccelsOb::GetString() const {
    std::string s;
    GetString(s);
    return s;
}

// Compares the three modifier bits only; two combinations that differ in another flag bit, or in
// being locked, still count as the same.
bool CAccelsOb::IsSameCombination(uint16_t key, bool ctrl, bool alt, bool shift) const {
    return m_wKey == key && ((m_cFlags & kKeyFlagShift) != 0) == shift && ((m_cFlags & kKeyFlagAlt) != 0) == alt &&
           ((m_cFlags & kKeyFlagCtrl) != 0) == ctrl;
}

// Key 0x74 with flags 9, unlocked, packs to 0x02090074; locked it would be 0x01090074.
uint32_t CAccelsOb::PackDword() const {
    return static_cast<uint32_t>(m_wKey) | (static_cast<uint32_t>(m_cFlags) << 16) |
           (static_cast<uint32_t>(m_bLocked ? 1 : 2) << 24);
}

void CAccelsOb::UnpackDword(uint32_t word) {
    m_wKey = static_cast<uint16_t>(word & 0xFFFF);
    m_cFlags = static_cast<uint8_t>((word >> 16) & 0xFF);
    m_bLocked = (word >> 24) == 1;
}

void CKeyBindingList::CopyFrom(const CKeyBindingList& other) {
    // Clearing first would destroy the source when a list is copied onto itself.
    if (this == &other) return;
    m_keys.clear();
    m_wIdCommand = other.m_wIdCommand;
    m_strName = other.m_strName;
    for (const auto& k : other.m_keys) m_keys.push_back(std::make_unique<CAccelsOb>(*k));
}

void CKeyBindingList::RemoveUnlocked() {
    std::erase_if(m_keys, [](const std::unique_ptr<CAccelsOb>& k) { return !k->m_bLocked; });
}

void CKeyBindingList::Clear() {
    m_keys.clear();
    m_wIdCommand = 0;
    m_strName = "Empty command";
}

bool CKeyBindingList::RemoveKey(const CAccelsOb* accel) {
    // Matches by address: an equal combination held in another object is not removed.
    auto it = std::find_if(m_keys.begin(), m_keys.end(),
                           [accel](const std::unique_ptr<CAccelsOb>& k) { return k.get() == accel; });
    if (it == m_keys.end()) return false;
    m_keys.erase(it);
    return true;
}

bool CKeyBindingList::HasUnlocked() const {
    return std::any_of(m_keys.begin(), m_keys.end(), [](const auto& k) { return !k->m_bLocked; });
}
