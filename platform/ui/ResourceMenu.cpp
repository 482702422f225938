// Menu templates and the runtime menu.
#include <utility>

#include "platform/ui/Resource.h"

namespace pf {

namespace {
// EnableMenuItem replaces and reports exactly these two bits. MF_ENABLED is 0, so passing it
// clears both.
constexpr uint32_t kStateBits = MF_GRAYED | MF_DISABLED;
}

MenuItemTemplate MenuItem(uint32_t id, std::string text, uint32_t flags) {
  // The kind bits are stripped because the Menu constructor picks an item's kind from them; left
  // in, MF_POPUP would turn a command into an empty pop-up.
  return MenuItemTemplate{id, std::move(text), flags & ~(MF_POPUP | MF_SEPARATOR), {}};
}

MenuItemTemplate MenuSeparator() { return MenuItemTemplate{0, {}, MF_SEPARATOR, {}}; }

MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items,
                           uint32_t flags) {
  return MenuItemTemplate{0, std::move(text), (flags & ~MF_SEPARATOR) | MF_POPUP,
                          std::move(items)};
}

std::string MenuLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// Walks the bytes once, copying to the label until the first tab. "&Save &As\tCtrl+S" gives label
// "Save As", mnemonic "s" and accelerator "Ctrl+S": only the first mark sets the mnemonic, later
// ones are just dropped.
MenuText SplitMenuText(std::string_view text) {
  MenuText r;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t') {
      r.accelerator.assign(text.substr(i + 1));
      break;
    }
    if (c != '&') {
      r.label.push_back(c);
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone '&' at the end marks nothing
    if (text[i + 1] == '&') {
      r.label.push_back('&');
      ++i;
      continue;
    }
    // The tab is left for the next pass, so the accelerator text is still split off.
    if (text[i + 1] == '\t') continue;
    // The mnemonic is the next character, however many bytes it takes.
    const auto lead = static_cast<unsigned char>(text[i + 1]);
    // The lead byte gives the UTF-8 length; a stray continuation byte counts as one. `i` does not
    // move past the character, so the following passes copy it into the label.
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + 1 + len > text.size()) len = text.size() - i - 1;
    if (r.mnemonic.empty()) {
      r.mnemonic.assign(text.substr(i + 1, len));
      if (len == 1 && lead >= 'A' && lead <= 'Z') r.mnemonic[0] = static_cast<char>(lead - 'A' + 'a');
    }
  }
  return r;
}

// --- Menu::Item ------------------------------------------------------------------------------

Menu::Item::Item(const Item& o)
    : id(o.id), text(o.text), flags(o.flags),
      sub(o.sub ? std::make_unique<Menu>(*o.sub) : nullptr) {}

// The copy is finished before anything here changes, so a throwing allocation leaves this item
// intact, and `o` may even lie inside this item's own pop-up.
Menu::Item& Menu::Item::operator=(const Item& o) {
  if (this != &o) {
    Item copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Menu::Item::~Item() = default;

// --- Menu ------------------------------------------------------------------------------------

Menu::Menu(const MenuTemplate& t) : Menu(std::span<const MenuItemTemplate>(t.items)) {}

// Copies the template tree recursively. MF_POPUP is tested first, so it wins over MF_SEPARATOR. A
// pop-up gets a `sub` even when it has no items, and the lookups below recognise pop-ups by `sub`;
// its template id is not kept.
Menu::Menu(std::span<const MenuItemTemplate> items) {
  items_.reserve(items.size());
  for (const auto& t : items) {
    Item it;
    it.flags = t.flags;
    if (t.flags & MF_POPUP) {
      it.text = t.text;
      it.sub = std::make_unique<Menu>(std::span<const MenuItemTemplate>(t.items));
    } else if (t.flags & MF_SEPARATOR) {
      it.flags = MF_SEPARATOR;
    } else {
      it.id = t.id;
      it.text = t.text;
    }
    items_.push_back(std::move(it));
  }
}

bool Menu::LoadMenu(uint32_t id) {
  const MenuTemplate* t = FindMenuTemplate(id);
  if (!t) {
    items_.clear();
    return false;
  }
  *this = Menu(*t);
  return true;
}

uint32_t Menu::GetMenuItemID(int pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= items_.size()) return kMenuNotFound;
  const Item& it = items_[static_cast<size_t>(pos)];
  if (it.sub) return kMenuNotFound;
  return it.id;
}

Menu* Menu::GetSubMenu(int pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(pos)].sub.get();
}

const Menu* Menu::GetSubMenu(int pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(pos)].sub.get();
}

// By command this is a depth-first search in item order: a pop-up's contents come before the items
// after it, and the first match wins. Pop-ups and separators are passed over, since their id of 0
// would otherwise answer a search for 0. `*index` is written only on success and counts within the
// returned menu, which may be a nested one.
const Menu* Menu::Locate(uint32_t item, uint32_t how, size_t* index) const {
  if (how & MF_BYPOSITION) {
    if (item >= items_.size()) return nullptr;
    *index = item;
    return this;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == item) {
      *index = i;
      return this;
    }
    if (it.sub) {
      if (const Menu* m = it.sub->Locate(item, how, index)) return m;
    }
  }
  return nullptr;
}

// std::as_const selects the const overload; without it this would call itself. The cast is allowed
// because this object, and so its tree, is not const here.
Menu* Menu::Locate(uint32_t item, uint32_t how, size_t* index) {
  return const_cast<Menu*>(std::as_const(*this).Locate(item, how, index));
}

uint32_t Menu::GetMenuState(uint32_t item, uint32_t how) const {
  size_t i = 0;
  const Menu* m = Locate(item, how, &i);
  return m ? m->items_[i].flags : kMenuNotFound;
}

std::string Menu::GetMenuString(uint32_t item, uint32_t how) const {
  size_t i = 0;
  const Menu* m = Locate(item, how, &i);
  return m ? m->items_[i].text : std::string();
}

uint32_t Menu::CheckMenuItem(uint32_t item, uint32_t flags) {
  size_t i = 0;
  Menu* m = Locate(item, flags & MF_BYPOSITION, &i);
  if (!m) return kMenuNotFound;
  uint32_t& f = m->items_[i].flags;
  const uint32_t prev = f & MF_CHECKED;
  // MF_UNCHECKED is 0, so passing it clears the mark; the other state bits stay.
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return prev;
}

uint32_t Menu::EnableMenuItem(uint32_t item, uint32_t flags) {
  size_t i = 0;
  Menu* m = Locate(item, flags & MF_BYPOSITION, &i);
  if (!m) return kMenuNotFound;
  uint32_t& f = m->items_[i].flags;
  const uint32_t prev = f & kStateBits;
  f = (f & ~kStateBits) | (flags & kStateBits);
  return prev;
}

bool Menu::CheckMenuRadioItem(uint32_t first, uint32_t last, uint32_t check, uint32_t how) {
  if (first > last || check < first || check > last) return false;
  size_t ci = 0;
  Menu* m = Locate(check, how, &ci);
  if (!m) return false;
  for (size_t i = 0; i < m->items_.size(); ++i) {
    Item& it = m->items_[i];
    // By command only the items of `m` are compared, so an id in the range that sits in another
    // pop-up keeps its mark. With range 10..12 and check 11, items 10 and 12 lose theirs.
    const uint32_t key = (how & MF_BYPOSITION) ? static_cast<uint32_t>(i) : it.id;
    if (it.sub || (it.flags & MF_SEPARATOR) || key < first || key > last) continue;
    it.flags = (it.flags & ~MF_CHECKED) | (i == ci ? MF_CHECKED : 0u);
  }
  return true;
}

namespace {

// MF_BYPOSITION only says how the target was addressed, so it is not stored. Here MF_SEPARATOR
// wins over MF_POPUP, which is why the pop-up callers strip it first. A pop-up starts with an
// empty Menu for them to fill.
Menu::Item MakeItem(uint32_t flags, uint32_t id, std::string text) {
  Menu::Item it;
  flags &= ~MF_BYPOSITION;
  if (flags & MF_SEPARATOR) {
    it.flags = MF_SEPARATOR;
    return it;
  }
  it.flags = flags;
  it.text = std::move(text);
  if (flags & MF_POPUP)
    it.sub = std::make_unique<Menu>();
  else
    it.id = id;
  return it;
}

}  // namespace

bool Menu::InsertMenu(uint32_t item, uint32_t flags, uint32_t newId, std::string text) {
  Item it = MakeItem(flags, newId, std::move(text));
  if (flags & MF_BYPOSITION) {
    const size_t at = item < items_.size() ? item : items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return true;
  }
  size_t i = 0;
  Menu* m = Locate(item, MF_BYCOMMAND, &i);
  if (!m) return false;
  m->items_.insert(m->items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(it));
  return true;
}

// Inserts an empty pop-up first, then moves the contents into it.
bool Menu::InsertPopup(uint32_t item, uint32_t flags, Menu popup, std::string text) {
  if (!InsertMenu(item, (flags & ~MF_SEPARATOR) | MF_POPUP, 0, std::move(text))) return false;
  // Find what was just inserted: by position it is at `item` (or the end).
  if (flags & MF_BYPOSITION) {
    // The list has already grown by one, so the last index is size() - 1. With three items before
    // the call, `item` 7 was appended at 3 and is found there; `item` 1 stays 1.
    const size_t at = item < items_.size() - 1 ? item : items_.size() - 1;
    *items_[at].sub = std::move(popup);
    return true;
  }
  size_t i = 0;
  // The new pop-up is still empty, so the search passes through it and reaches the same command,
  // now one place further on; `i` is therefore at least 1.
  Menu* m = Locate(item, MF_BYCOMMAND, &i);  // the command that now follows the pop-up
  *m->items_[i - 1].sub = std::move(popup);
  return true;
}

bool Menu::AppendMenu(uint32_t flags, uint32_t newId, std::string text) {
  items_.push_back(MakeItem(flags, newId, std::move(text)));
  return true;
}

bool Menu::AppendPopup(Menu popup, std::string text, uint32_t flags) {
  Item it = MakeItem((flags & ~MF_SEPARATOR) | MF_POPUP, 0, std::move(text));
  *it.sub = std::move(popup);
  items_.push_back(std::move(it));
  return true;
}

bool Menu::ModifyMenu(uint32_t item, uint32_t flags, uint32_t newId, std::string text) {
  size_t i = 0;
  Menu* m = Locate(item, flags & MF_BYPOSITION, &i);
  if (!m) return false;
  Item& old = m->items_[i];
  if ((flags & MF_POPUP) && old.sub) {
    // A pop-up keeps its items; its text and state change.
    old.text = std::move(text);
    old.flags = (flags & ~MF_BYPOSITION & ~MF_SEPARATOR) | MF_POPUP;
    return true;
  }
  // Assigning the new item destroys a former pop-up's menu with all its items. MF_POPUP on a plain
  // item gives an empty pop-up.
  old = MakeItem(flags, newId, std::move(text));
  return true;
}

bool Menu::DeleteMenu(uint32_t item, uint32_t how) {
  size_t i = 0;
  Menu* m = Locate(item, how, &i);
  if (!m) return false;
  // Items after this one shift down, but their pop-ups live on the heap, so pointers to those
  // remain valid.
  m->items_.erase(m->items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool Menu::SetDefaultItem(uint32_t item, bool byPosition) {
  // An index of size() matches no item, so for kMenuNotFound the last loop just clears every mark.
  size_t target = items_.size();
  if (item != kMenuNotFound) {
    for (size_t i = 0; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (byPosition ? i == item : (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == item)) {
        target = i;
        break;
      }
    }
    // Fails before any flag changes, so the earlier default is kept.
    if (target == items_.size()) return false;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    uint32_t& f = items_[i].flags;
    f = (f & ~MF_DEFAULT) | (i == target ? MF_DEFAULT : 0u);
  }
  return true;
}

uint32_t Menu::GetDefaultItem(bool byPosition) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // A pop-up has id 0, so as the default it answers 0 unless the position is asked for.
    if (items_[i].flags & MF_DEFAULT) return byPosition ? static_cast<uint32_t>(i) : items_[i].id;
  }
  return kMenuNotFound;
}

// The pointer leads into an item vector, so inserting into or deleting from that menu can
// invalidate it.
const Menu::Item* Menu::FindCommand(uint32_t id) const {
  size_t i = 0;
  const Menu* m = Locate(id, MF_BYCOMMAND, &i);
  return m ? &m->items_[i] : nullptr;
}

}  // namespace pf
