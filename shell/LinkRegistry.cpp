/*
 * Keeps a list of parent windows, each with a group of child windows that take over the parent's
 * symbol. A record is either bound to an open window or, after loading, unbound and waiting for
 * BindWindow or BindByName to give it one. The registry lock guards the list and is taken before a
 * group's own lock; group methods do not call back into the registry, which keeps that order.
 * Groups and children are added at the front, so code that copies, saves or loads them walks
 * backwards to keep their order. The free functions at the end choose the file in the current
 * layout's folder and handle a damaged one.
 */
#include "shell/LinkRegistry.h"

#include <cstring>

#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"

PF_IMPLEMENT_SERIAL(CLinkedOb, 1)

CLinkRegistry g_LinkRegistry;

namespace {

// Cuts the text to kLinkTextSize - 1 characters, so the field always ends in a zero byte; null
// gives an empty text. `text` must not point into `field`, which is cleared before the copy.
void CopyText(char (&field)[kLinkTextSize], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text == nullptr) return;
    std::memcpy(field, text, strnlen(text, kLinkTextSize - 1));
}

// Case-sensitive, with null treated as empty. A text too long for the field never equals its own
// shortened copy, because the field ends where the text goes on.
bool SameText(const char (&field)[kLinkTextSize], const char* text) {
    return std::strncmp(field, text == nullptr ? "" : text, kLinkTextSize) == 0;
}

}  // namespace

// ---- CLinkedOb ---------------------------------------------------------------------------------

CLinkedOb::CLinkedOb() : window(-1), spare(-1), instrumentType(0), bound(0), layoutId(-1) {
    std::memset(symbol, 0, sizeof symbol);
    std::memset(name, 0, sizeof name);
}

void CLinkedOb::SetSymbol(const char* text) { CopyText(symbol, text); }
void CLinkedOb::SetName(const char* text) { CopyText(name, text); }

// The order of the fields is the file format: window, spare, symbol, bound, name, layoutId. Both
// branches must change together. instrumentType is not stored, so it does not survive a save and
// load.
void CLinkedOb::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        // Written from clean copies: the bytes after the text are zero whatever the field held.
        char cleanSymbol[kLinkTextSize] = {};
        char cleanName[kLinkTextSize] = {};
        std::memcpy(cleanSymbol, symbol, strnlen(symbol, kLinkTextSize - 1));
        std::memcpy(cleanName, name, strnlen(name, kLinkTextSize - 1));
        ar << window << spare;
        ar.Write(cleanSymbol, sizeof cleanSymbol);
        ar << bound;
        ar.Write(cleanName, sizeof cleanName);
        ar << layoutId;
    } else {
        ar >> window >> spare;
        // Reads the full fixed size, as the storing branch wrote it; a shorter read would shift
        // every field after it.
        ar.Read(symbol, sizeof symbol);
        ar >> bound;
        ar.Read(name, sizeof name);
        ar >> layoutId;
        // A file's text need not end inside its field.
        symbol[kLinkTextSize - 1] = '\0';
        name[kLinkTextSize - 1] = '\0';
        spare = -1;
    }
}

// ---- CLinkGroup --------------------------------------------------------------------------------

void CLinkGroup::AddMember(std::unique_ptr<CLinkedOb> child) {
    if (!child) return;
    std::lock_guard<std::mutex> guard(mu_);
    // The newest child comes first. Duplicates are not checked here; LinkWindows does that before
    // it calls this.
    children_.push_front(std::move(child));
}

// Removes the first child with this id, bound or not, and stops at once because erasing
// invalidates the iterator.
bool CLinkGroup::RemoveMember(int32_t window) {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->window == window) {
            children_.erase(it);
            return true;
        }
    }
    return false;
}

// Binds at most one child per call: the first that is unbound and has this name. Two waiting
// children with the same name therefore need two calls.
int CLinkGroup::BindByName(const char* name, int32_t window) {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto& child : children_) {
        if (child->bound == 0 && SameText(child->name, name)) {
            child->window = window;
            child->bound = 1;
            return 1;
        }
    }
    return 0;
}

// Returns 1 only when a bound child was found, which LinkWindows uses to tell an existing link
// from a new one.
int CLinkGroup::SetMemberSymbol(int32_t window, const char* symbol) {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto& child : children_) {
        if (child->bound == 1 && child->window == window) {
            child->SetSymbol(symbol);
            return 1;
        }
    }
    return 0;
}

// Sets the symbol on the bound children and returns their window ids in list order. Unbound
// children are skipped because they stand for no open window, and they keep their old symbol.
std::vector<int32_t> CLinkGroup::PassSymbol(const char* symbol) {
    std::vector<int32_t> windows;
    std::lock_guard<std::mutex> guard(mu_);
    for (auto& child : children_) {
        if (child->bound != 1) continue;
        child->SetSymbol(symbol);
        windows.push_back(child->window);
    }
    return windows;
}

// Both the saved id and the name must match. A child saved as "Chart" with layoutId 12, restored
// as window 57, gets window and layoutId 57, so the next save writes 57. Once bound it is passed
// over, even if another window's old id was 57.
int CLinkGroup::BindWindow(const char* name, int32_t window, int32_t oldId) {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto& child : children_) {
        if (child->bound == 0 && child->layoutId == oldId && SameText(child->name, name)) {
            child->window = window;
            child->layoutId = window;
            child->bound = 1;
            return 1;
        }
    }
    return 0;
}

int CLinkGroup::Count() const {
    std::lock_guard<std::mutex> guard(mu_);
    return static_cast<int>(children_.size());
}

// Returns copies, so the caller can walk them without holding the lock; later changes to the group
// do not show in them.
std::vector<CLinkedOb> CLinkGroup::Members() const {
    std::lock_guard<std::mutex> guard(mu_);
    std::vector<CLinkedOb> out;
    out.reserve(children_.size());
    for (const auto& child : children_) out.push_back(*child);
    return out;
}

// ---- CLinkRegistry -----------------------------------------------------------------------------

void CLinkRegistry::AddGroup(std::unique_ptr<CLinkedOb> parent) {
    if (!parent) return;
    std::lock_guard<std::recursive_mutex> guard(mu_);
    // The front place matters when two bound parents share a window id: the lookups walk from the
    // front and take the newest.
    groups_.push_front(Entry{std::move(parent), std::make_shared<CLinkGroup>()});
}

// Window lookups match bound parents only: an unbound record's window is a stale id of an
// earlier session that may equal the id of a window open now.
bool CLinkRegistry::AddMember(std::unique_ptr<CLinkedOb> child, int32_t parentWindow) {
    // When no bound parent has this window, the child is destroyed on return and the caller gets
    // false.
    std::lock_guard<std::recursive_mutex> guard(mu_);
    for (auto& e : groups_) {
        if (e.parent->bound == 1 && e.parent->window == parentWindow) {
            e.group->AddMember(std::move(child));
            return true;
        }
    }
    return false;
}

// Takes the children's records away with the parent. A CLinkGroup obtained earlier from FindGroup
// stays alive through its shared_ptr but no longer belongs to the registry.
bool CLinkRegistry::RemoveGroup(int32_t window) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it->parent->bound == 1 && it->parent->window == window) {
            groups_.erase(it);
            return true;
        }
    }
    return false;
}

// Removes the window as a child only; a group in which it is the parent stays until RemoveGroup.
void CLinkRegistry::RemoveMemberEverywhere(int32_t window) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    for (auto& e : groups_) e.group->RemoveMember(window);
}

// The shared_ptr lets the caller go on using the group after the registry lock is released.
// Changes made after RemoveGroup, ReplaceBoundGroups or a load has dropped that group no longer
// reach the registry.
std::shared_ptr<CLinkGroup> CLinkRegistry::FindGroup(int32_t window) const {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    for (const auto& e : groups_)
        if (e.parent->bound == 1 && e.parent->window == window) return e.group;
    return nullptr;
}

// Binds the first waiting parent with this name and, in the other groups, the first waiting child
// with it. The result is 1 only for a parent; bound children are not reported.
int CLinkRegistry::BindByName(const char* name, int32_t window) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    int result = 0;
    for (auto& e : groups_) {
        CLinkedOb& p = *e.parent;
        if (result == 0 && p.bound == 0 && SameText(p.name, name)) {
            p.window = window;
            p.layoutId = window;
            p.bound = 1;
            result = 1;
            // Skips the group of the parent just bound, so the window does not become a child of
            // itself.
            continue;
        }
        e.group->BindByName(name, window);
    }
    return result;
}

int CLinkRegistry::BindWindow(const char* name, int32_t window, int32_t oldId) {
    // -1 is the layoutId of a record that has no saved id; matching on it would bind such records
    // by name alone.
    if (oldId == -1) return 0;
    std::lock_guard<std::recursive_mutex> guard(mu_);
    int result = 0;
    for (auto& e : groups_) {
        CLinkedOb& p = *e.parent;
        // `result` limits this to one parent. Later parents with the same id and name stay
        // unbound, but their groups are still searched for a child to bind.
        if (result == 0 && p.bound == 0 && p.layoutId == oldId && SameText(p.name, name)) {
            p.window = window;
            p.layoutId = window;
            p.bound = 1;
            result = 1;
            continue;
        }
        e.group->BindWindow(name, window, oldId);
    }
    return result;
}

// Updates every record of the window, as parent and as child, without passing the symbol on to
// other windows. The result tells only whether it is a parent.
bool CLinkRegistry::UpdateSymbol(int32_t window, const char* symbol) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    bool result = false;
    for (auto& e : groups_) {
        if (e.parent->bound == 1 && e.parent->window == window) {
            e.parent->SetSymbol(symbol);
            result = true;
        }
        e.group->SetMemberSymbol(window, symbol);
    }
    return result;
}

// Passes the symbol one level down: to the children of the newest group with this parent, not on
// to groups those children lead themselves. An empty result means either no such parent or no
// bound children.
std::vector<int32_t> CLinkRegistry::BroadcastSymbol(int32_t window, const char* symbol) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    for (auto& e : groups_) {
        if (e.parent->bound == 1 && e.parent->window == window) {
            e.parent->SetSymbol(symbol);
            return e.group->PassSymbol(symbol);
        }
    }
    return {};
}

void CLinkRegistry::Reset() {
    // Declared outside the block, so the old records are destroyed after the lock has been
    // released.
    std::list<Entry> old;
    {
        std::lock_guard<std::recursive_mutex> guard(mu_);
        old.swap(groups_);
    }
}

int CLinkRegistry::Count() const {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    return static_cast<int>(groups_.size());
}

// Holds the registry lock for the whole copy, so no group appears or goes away in the middle;
// Members takes each group's lock in turn. The result is newest first, like the list.
std::vector<LinkGroupCopy> CLinkRegistry::Snapshot() const {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    std::vector<LinkGroupCopy> out;
    out.reserve(groups_.size());
    for (const auto& e : groups_) out.push_back(LinkGroupCopy{*e.parent, e.group->Members()});
    return out;
}

namespace {

// Adds from back to front, because AddMember puts each child first, and adds `older` before the
// others so that it ends up behind them. With older D and children A, B the calls add D, B, A, and
// the group reads A, B, D.
std::shared_ptr<CLinkGroup> GroupOf(const LinkGroupCopy& copy, const std::vector<CLinkedOb>& older) {
    auto group = std::make_shared<CLinkGroup>();
    for (auto it = older.rbegin(); it != older.rend(); ++it) group->AddMember(std::make_unique<CLinkedOb>(*it));
    for (auto it = copy.children.rbegin(); it != copy.children.rend(); ++it) {
        auto child = std::make_unique<CLinkedOb>(*it);
        // The window is open, so its current id becomes the one that is saved and later matched by
        // BindWindow.
        child->layoutId = child->window;
        group->AddMember(std::move(child));
    }
    return group;
}

}  // namespace

// Matches groups to the registry's bound parents by window id and replaces only their children.
// Unbound parents, and bound ones without a copy in `groups`, stay as they are.
void CLinkRegistry::ReplaceBoundGroups(const std::vector<LinkGroupCopy>& groups) {
    std::lock_guard<std::recursive_mutex> guard(mu_);
    std::vector<bool> used(groups.size(), false);   // one copy per parent
    for (auto& e : groups_) {
        if (e.parent->bound != 1) continue;
        for (size_t i = 0; i < groups.size(); ++i) {
            if (used[i] || groups[i].parent.window != e.parent->window) continue;
            used[i] = true;
            // Children that stand for windows not open (yet) were not in the dialog: kept,
            // behind the ones it set.
            std::vector<CLinkedOb> unbound;
            for (const CLinkedOb& c : e.group->Members())
                if (c.bound != 1) unbound.push_back(c);
            e.group = GroupOf(groups[i], unbound);
            break;
        }
    }
    // A group whose parent closed while the dialog was open is not brought back.
}

// Writes one flat list, oldest group first, each parent directly followed by its children, oldest
// first. If A has children y, x (newest first) and B is the newer group, the records are A, x, y,
// B; LoadBytes adds each at the front and so restores the same order.
std::vector<uint8_t> CLinkRegistry::SaveBytes() const {
    // The records are copied under the lock and turned into bytes after it is released.
    std::vector<CLinkedOb> records;
    {
        std::lock_guard<std::recursive_mutex> guard(mu_);
        for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) {
            CLinkedOb parent = *it->parent;
            // In the file `bound` means something else than in memory: 1 marks a parent and 0 a
            // child, whether or not the window is open.
            parent.bound = 1;
            parent.spare = -1;
            records.push_back(parent);
            const std::vector<CLinkedOb> children = it->group->Members();
            for (auto c = children.rbegin(); c != children.rend(); ++c) {
                CLinkedOb child = *c;
                child.bound = 0;
                child.spare = -1;
                // A child record carries its parent's window so that LoadBytes can find the group;
                // the child's own id survives only in layoutId.
                child.window = parent.window;
                records.push_back(child);
            }
        }
    }
    pf::Archive ar = pf::Archive::ForStoring();
    ar.WriteCount(records.size());
    for (const CLinkedOb& r : records) ar.WriteObject(&r);
    return ar.Bytes();
}

// Builds the whole list in `fresh` and swaps it in at the end, so an ArchiveError on the way
// leaves the registry as it was.
void CLinkRegistry::LoadBytes(const std::vector<uint8_t>& bytes) {
    pf::Archive ar = pf::Archive::ForLoading(bytes);
    const size_t count = ar.ReadCount();
    std::list<Entry> fresh;
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<CLinkedOb> rec = ar.ReadObjectAs<CLinkedOb>();
        if (!rec) throw pf::ArchiveError("link file: record " + std::to_string(i) + " is empty");
        // A new record starts unbound with window -1, and only symbol, name and layoutId are taken
        // over. The file's `bound` must not be copied, since there it marks a parent and not an
        // open window.
        auto ob = std::make_unique<CLinkedOb>();
        ob->SetSymbol(rec->symbol);
        ob->SetName(rec->name);
        ob->layoutId = rec->layoutId;
        if (rec->bound == 1) {
            ob->window = rec->window;
            fresh.push_front(Entry{std::move(ob), std::make_shared<CLinkGroup>()});
            continue;
        }
        // The newest parent with that window: the one the child follows in the file.
        for (auto& e : fresh) {
            // A child whose window matches no parent read so far is dropped at the end of this
            // pass.
            if (e.parent->window == rec->window) {
                e.group->AddMember(std::move(ob));
                break;
            }
        }
    }
    if (!ar.AtEnd()) throw pf::ArchiveError("link file: " + std::to_string(ar.Remaining()) + " bytes after the list");
    std::lock_guard<std::recursive_mutex> guard(mu_);
    // Afterwards `fresh` holds the old groups. It was declared before the guard, so they are
    // destroyed after the lock is released.
    groups_.swap(fresh);
}

// A file that does not exist empties the registry, although the result is still false. After any
// other read error, or an ArchiveError, the registry keeps its contents.
bool CLinkRegistry::Load(const std::string& path, std::string* error) {
    std::string why;
    bool notFound = false;
    const auto text = pf::ReadFileText(path, &why, &notFound);
    if (!text) {
        if (notFound) Reset();
        if (error) *error = why;
        return false;
    }
    try {
        LoadBytes(std::vector<uint8_t>(text->begin(), text->end()));
    } catch (const pf::ArchiveError& e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
    return true;
}

// SaveBytes has released the registry lock before the file is written, so a slow disk does not
// hold up other threads. `error` is set only on failure.
bool CLinkRegistry::Save(const std::string& path, std::string* error) const {
    const pf::IoResult r = pf::WriteFileAtomic(path, SaveBytes());
    if (!r && error) *error = r.error;
    return r.ok;
}

// ---- free functions ----------------------------------------------------------------------------

void LinkWindows(CLinkRegistry& registry, int32_t target, int32_t source, const char* symbol, const char* name) {
    // `target` is the parent and `source` becomes its child; nothing happens unless `target` is a
    // bound parent.
    const std::shared_ptr<CLinkGroup> group = registry.FindGroup(target);
    if (!group) return;
    // An existing link only gets the new symbol, so repeated calls do not add the same child
    // again.
    if (group->SetMemberSymbol(source, symbol) == 1) return;
    auto child = std::make_unique<CLinkedOb>();
    child->window = source;
    child->layoutId = source;
    child->SetName(name);
    child->bound = 1;
    child->SetSymbol(symbol);
    group->AddMember(std::move(child));
}

void LinkWindows(int32_t target, int32_t source, const char* symbol, const char* name) {
    LinkWindows(g_LinkRegistry, target, source, symbol, name);
}

// The folder is that of the current layout or, when none is set, the working folder. The returned
// file need not exist, which lets a first save create it.
std::optional<std::string> LinkFilePath(const std::string& fileName, std::string* error) {
    if (!pf::IsConfinedName(fileName)) {
        if (error) *error = pf::CheckConfinedName(fileName);
        return std::nullopt;
    }
    const std::string layout =
        g_MainIniPath.empty() ? std::string() : pf::GetPrivateProfileString("LayOut", "CurLayOut", "", g_MainIniPath);
    std::string folder;
    if (!layout.empty()) {
        const std::string data = DataFolder();
        // The layout name comes from an ini file, so it is checked to stay inside the data folder
        // before it is joined to it.
        if (!pf::ConfinedPath(data, layout, error)) return std::nullopt;
        folder = pf::JoinPath(data, pf::FindFileNoCase(data, layout).value_or(layout));
    } else {
        folder = g_WorkingDir.empty() ? std::string(".") : g_WorkingDir;
    }
    // An existing file is used under the spelling it has on disk, so a name that differs only in
    // case does not create a second file.
    if (const auto existing = pf::FindFileNoCase(folder, fileName)) return pf::JoinPath(folder, *existing);
    return pf::JoinPath(folder, fileName);
}

// True only when links were loaded. A refused file name leaves the registry untouched and is not
// reported.
bool LoadLinkRegistryFile(const std::string& fileName) {
    const auto path = LinkFilePath(fileName);
    if (!path) return false;
    std::string why;
    if (g_LinkRegistry.Load(*path, &why)) return true;
    bool notFound = false;
    // Read again because Load returns false for every failure. Here an absent or empty file ends
    // quietly with an empty registry, while one that cannot be read or parsed goes on to be copied
    // and reported.
    const auto bytes = pf::ReadFileText(*path, nullptr, &notFound);
    if (bytes ? bytes->empty() : notFound) {   // absent or empty: a first start
        g_LinkRegistry.Reset();
        return false;
    }
    // The registry is saved over this file at close: the user's bytes are kept beside it first.
    std::string copyError;
    const auto copy = pf::KeepCopyAside(*path, &copyError);
    ReportRefusedFile(*path + " is damaged and was not used (" + why + "); the windows start without links. " +
                          (copy ? "A copy is kept as " + *copy + "." : "No copy could be kept: " + copyError),
                      RefusedFileNotice(IDS_REFUSED_LINKS, *path));
    return false;
}

// The path is worked out anew on each call, so the file goes to the layout that is current now,
// which may not be the one the links were loaded from.
bool SaveLinkRegistryFile(const std::string& fileName) {
    const auto path = LinkFilePath(fileName);
    if (!path) return false;
    return g_LinkRegistry.Save(*path);
}
