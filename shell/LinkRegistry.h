#pragma once
// Window links: every taking-part data window is the parent of one link group, whose children
// follow the parent's symbol. All groups live in one registry, g_LinkRegistry, saved per
// layout in "LinkManager.txt" (an object list of CLinkedOb records).
//
// Windows are named by their 32-bit link id (CFormViewUpdateWnd::GetLinkId), never by a
// pointer, so the registry holds no window and can be used from any thread.
//
// Threading: the registry and each group have their own lock (registry first, then a group).
// Nothing is called out of either lock: BroadcastSymbol stores the symbol and returns the
// children to deliver it to, and the caller (WindowLinks) hands it to them on the
// user-interface thread. g_LinkRegistry is one long-lived object: where a layout change
// "replaces the registry by a new one", that is Reset() (or Load), done under its lock, so a
// worker broadcasting at that moment sees either the old groups or the new ones.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

inline constexpr int kLinkTextSize = 50;

// A parent record, a child record, or (laid out by WindowLinks) the payload of a dragged symbol.
class CLinkedOb : public pf::Object {
    PF_DECLARE_SERIAL(CLinkedOb)
public:
    CLinkedOb();

    char symbol[kLinkTextSize];   // symbol key, exchange prefix first ("USMSFT"); may be empty
    int32_t window;               // link id of the window; -1 none (stale in an unbound record)
    int32_t spare;                // always -1
    char name[kLinkTextSize];     // the window's link name
    int32_t instrumentType;       // 0 stock, 1 option, 2 futures; not stored in the file
    int32_t bound;                // 1 while attached to an open window
    int32_t layoutId;             // link id of the window the record belongs to; -1 none

    // Cut to 49 bytes; the rest of the field is zero.
    void SetSymbol(const char* text);
    void SetName(const char* text);

    // Fields in file order: window, spare, symbol (50 bytes), bound, name (50 bytes), layoutId.
    void Serialize(pf::Archive& ar) override;
};

// The children of one parent; new children at the front.
class CLinkGroup {
public:
    void AddMember(std::unique_ptr<CLinkedOb> child);
    // Removes the first child record of that window.
    bool RemoveMember(int32_t window);
    // The first unbound child with this name is bound to the window; 1 when one was found.
    int BindByName(const char* name, int32_t window);
    // The first bound child record of the window gets the symbol; 1 when one was found.
    int SetMemberSymbol(int32_t window, const char* symbol);
    // Stores the symbol in every bound child (front to back) and returns their windows in
    // that order, for the caller to deliver the symbol to.
    std::vector<int32_t> PassSymbol(const char* symbol);
    // The first unbound child with this name whose layoutId is oldId is bound to the window
    // (its layoutId becomes the window's id); 1 when one was found.
    int BindWindow(const char* name, int32_t window, int32_t oldId);

    int Count() const;
    // Copies of the child records, front (newest) to back.
    std::vector<CLinkedOb> Members() const;

private:
    mutable std::mutex mu_;
    std::list<std::unique_ptr<CLinkedOb>> children_;
};

// A copy of one group: its parent record and its children, front to back.
struct LinkGroupCopy {
    CLinkedOb parent;
    std::vector<CLinkedOb> children;
};

class CLinkRegistry {
public:
    CLinkRegistry() = default;
    CLinkRegistry(const CLinkRegistry&) = delete;
    CLinkRegistry& operator=(const CLinkRegistry&) = delete;

    // A new empty group with this parent at the front.
    void AddGroup(std::unique_ptr<CLinkedOb> parent);
    // Adds the child at the front of the group of the bound parent window; false without one.
    bool AddMember(std::unique_ptr<CLinkedOb> child, int32_t parentWindow);
    // Removes the group of the bound parent window with its records.
    bool RemoveGroup(int32_t window);
    void RemoveMemberEverywhere(int32_t window);
    // The group of the bound parent window, or null.
    std::shared_ptr<CLinkGroup> FindGroup(int32_t window) const;
    // 1 when a parent record was bound to the window (the child records of that name are
    // bound in the other groups either way).
    int BindByName(const char* name, int32_t window);
    // 0 at once for oldId -1; else 1 when the parent record of that name and id was bound.
    int BindWindow(const char* name, int32_t window, int32_t oldId);
    // The window's own records keep the symbol; true when it is a bound parent.
    bool UpdateSymbol(int32_t window, const char* symbol);
    // Stores the symbol in the window's parent record and its children; returns the children's
    // windows (empty when the window is no bound parent).
    std::vector<int32_t> BroadcastSymbol(int32_t window, const char* symbol);

    // Empties the registry.
    void Reset();
    int Count() const;
    // Copies of every group, front (newest) to back.
    std::vector<LinkGroupCopy> Snapshot() const;
    // The link dialog's OK: the groups of bound parents become the given ones (each child's
    // layoutId set to its window); unbound records, which stand for windows that have not
    // reopened, stay, and a group whose parent has closed meanwhile is not brought back.
    void ReplaceBoundGroups(const std::vector<LinkGroupCopy>& groups);

    // The file's bytes for the registry's records: each parent, oldest group first, followed
    // by its children, oldest first. Unbound records are written too, so windows that did not
    // reopen keep their links.
    std::vector<uint8_t> SaveBytes() const;
    // Replaces the registry's content by the records of the bytes; a damaged list (wrong
    // class, short, trailing bytes) throws pf::ArchiveError and leaves the registry as it was.
    void LoadBytes(const std::vector<uint8_t>& bytes);

    // Whole files at the given path. Load: a missing file empties the registry (false); a
    // damaged one is refused whole (false, registry unchanged, reason in *error). Save:
    // a temporary file renamed over the target.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    struct Entry {
        std::unique_ptr<CLinkedOb> parent;
        std::shared_ptr<CLinkGroup> group;
    };
    mutable std::recursive_mutex mu_;
    std::list<Entry> groups_;   // front: newest
};

extern CLinkRegistry g_LinkRegistry;

// The link source: LinkWindows(target, source, symbol, name) makes the source a bound child
// of the target's group, or updates its record when it already is one.
void LinkWindows(CLinkRegistry& registry, int32_t target, int32_t source, const char* symbol, const char* name);
void LinkWindows(int32_t target, int32_t source, const char* symbol, const char* name);

// Where a link file lives: with [LayOut] CurLayOut of the main settings set, the layout's
// folder below "data"; else the working directory. An unconfined layout or file name gives
// none (with the reason in *error).
std::optional<std::string> LinkFilePath(const std::string& fileName, std::string* error = nullptr);
// g_LinkRegistry from / to that file; the main frame's hooks call these.
bool LoadLinkRegistryFile(const std::string& fileName);
bool SaveLinkRegistryFile(const std::string& fileName);
