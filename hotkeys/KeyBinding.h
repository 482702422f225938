#pragma once
// CAccelsOb: one key combination of a hotkey command (accelerator flags, virtual key, locked),
// with the packed 32-bit form "KeyBoard.txt" stores. CKeyBindingList: the combinations bound
// to one command, owned by the list, in insertion order.
//
// Packed form: bits 0-15 the virtual key, 16-23 the flags, 24-31 1 for a locked combination,
// 2 for an unlocked one; any other top byte unpacks as unlocked.
//
// Threading: user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/controls/KeyNames.h"

class CAccelsOb {
public:
    CAccelsOb() = default;
    CAccelsOb(uint8_t flags, uint16_t key, bool locked) : m_cFlags(flags), m_wKey(key), m_bLocked(locked) {}
    CAccelsOb(const CAccelsOb&) = default;
    CAccelsOb& operator=(const CAccelsOb&) = default;
    virtual ~CAccelsOb() = default;

    // The key text ("Ctrl+Shift+F5"); empty for key 0. A key without a name shows the
    // internal-error box and leaves the text as built so far (the modifiers).
    void GetString(std::string& out) const;
    std::string GetString() const;
    // The same key with the same Ctrl, Alt and Shift states.
    bool IsSameCombination(uint16_t key, bool ctrl, bool alt, bool shift) const;

    uint32_t PackDword() const;
    void UnpackDword(uint32_t word);

    uint8_t m_cFlags = 0;
    uint16_t m_wKey = 0;
    bool m_bLocked = false;
};

class CKeyBindingList {
public:
    CKeyBindingList() = default;
    CKeyBindingList(uint16_t id, std::string name) : m_wIdCommand(id), m_strName(std::move(name)) {}
    CKeyBindingList(const CKeyBindingList& other) { CopyFrom(other); }
    CKeyBindingList& operator=(const CKeyBindingList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    virtual ~CKeyBindingList() = default;

    void AddKey(std::unique_ptr<CAccelsOb> accel) { m_keys.push_back(std::move(accel)); }
    void AddKey(const CAccelsOb& accel) { m_keys.push_back(std::make_unique<CAccelsOb>(accel)); }
    // Clears this list, then copies id, name and every combination.
    void CopyFrom(const CKeyBindingList& other);
    // Removes every combination that is not locked; locked ones keep their order.
    void RemoveUnlocked();
    // Removes every combination; id 0, name "Empty command".
    void Clear();
    // Removes the combination (the pointer's own object); false when it is not in the list.
    bool RemoveKey(const CAccelsOb* accel);

    uint16_t GetId() const { return m_wIdCommand; }
    const std::string& GetName() const { return m_strName; }
    size_t GetCount() const { return m_keys.size(); }
    const CAccelsOb* GetAt(size_t i) const { return m_keys[i].get(); }
    CAccelsOb* GetAt(size_t i) { return m_keys[i].get(); }
    bool HasUnlocked() const;

private:
    uint16_t m_wIdCommand = 0;
    std::string m_strName;
    std::vector<std::unique_ptr<CAccelsOb>> m_keys;
};
