// The process-wide resource tables and the lookups that need nothing but the tables.
#include "platform/ui/Resource.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace pf {
namespace {

// All registered resources, with one reader/writer lock over every field. The code here only adds
// entries and never erases or replaces one, which is what lets the Find functions return pointers
// that outlive the lock.
struct Tables {
  std::shared_mutex mu;
  std::unordered_map<uint32_t, std::string> strings;
  // Node-based maps: pointers handed out stay valid while later entries are added.
  std::unordered_map<uint32_t, MenuTemplate> menus;
  std::unordered_map<uint32_t, DialogTemplate> dialogs;
  std::unordered_map<uint32_t, std::vector<AccelEntry>> accels;
  std::unordered_map<uint32_t, std::string> bitmaps;
  std::unordered_map<uint32_t, std::string> icons;
  // Relative by default, so it resolves against the working directory until SetResourceDirectory
  // changes it.
  std::string resourceDir = "res";
  DuplicateResourceHandler onDuplicate;
};

// Built on first use, so registration from a static initializer in another source file works
// whatever the initialization order; C++ makes that first call thread-safe.
Tables& T() {
  static Tables* t = new Tables;  // never destroyed: readers may run during exit
  return *t;
}

// Used when no handler is set. It stops a build with asserts enabled; under NDEBUG it does
// nothing, and the caller learns of the clash only from the returned count.
void DefaultDuplicate(ResourceKind, uint32_t) {
  assert(!"resource id registered twice");
}

// Reports the refused ids outside the lock, so a handler may read the tables.
int Report(ResourceKind kind, const std::vector<uint32_t>& dups) {
  if (dups.empty()) return 0;
  DuplicateResourceHandler h;
  {
    std::shared_lock lock(T().mu);
    // Works on a copy, so a concurrent SetDuplicateResourceHandler cannot destroy the handler
    // while it is being called.
    h = T().onDuplicate;
  }
  for (uint32_t id : dups) {
    if (h)
      h(kind, id);
    else
      DefaultDuplicate(kind, id);
  }
  return static_cast<int>(dups.size());
}

// First registration wins: try_emplace leaves an existing entry untouched and the id goes into
// dups. The caller must hold the exclusive lock, and passes dups to Report after releasing it.
template <class Map, class V>
void Insert(Map& map, uint32_t id, V&& value, std::vector<uint32_t>& dups) {
  if (!map.try_emplace(id, std::forward<V>(value)).second) dups.push_back(id);
}

// Shared body of RegisterBitmaps and RegisterIcons; the member pointer picks the table. A refused
// id does not stop the batch, so the remaining entries still go in, and the result is the number
// refused.
int RegisterImages(std::unordered_map<uint32_t, std::string> Tables::*map, ResourceKind kind,
                   std::span<const ImageEntry> entries) {
  std::vector<uint32_t> dups;
  {
    std::unique_lock lock(T().mu);
    for (const auto& e : entries) Insert(T().*map, e.id, std::string(e.file), dups);
  }
  return Report(kind, dups);
}

// Returns a copy made under the lock. An empty string means the id is not registered, which is how
// the image loaders read it.
std::string FindImage(std::unordered_map<uint32_t, std::string> Tables::*map, uint32_t id) {
  std::shared_lock lock(T().mu);
  auto it = (T().*map).find(id);
  return it == (T().*map).end() ? std::string() : it->second;
}

}  // namespace

// Returns the previous handler so that a caller can put it back later. An empty handler restores
// the default behaviour.
DuplicateResourceHandler SetDuplicateResourceHandler(DuplicateResourceHandler handler) {
  std::unique_lock lock(T().mu);
  return std::exchange(T().onDuplicate, std::move(handler));
}

// --- strings ---------------------------------------------------------------------------------

int RegisterStrings(std::span<const StringEntry> entries) {
  std::vector<uint32_t> dups;
  {
    std::unique_lock lock(T().mu);
    for (const auto& e : entries) Insert(T().strings, e.id, std::string(e.text), dups);
  }
  return Report(ResourceKind::String, dups);
}

// The result tells an unknown id from a registered empty string; out is cleared for an unknown id,
// so no old text survives.
bool LoadString(uint32_t id, std::string& out) {
  std::shared_lock lock(T().mu);
  auto it = T().strings.find(id);
  if (it == T().strings.end()) {
    out.clear();
    return false;
  }
  out = it->second;
  return true;
}

// Yields an empty string for an unknown id. Use the bool overload where that must differ from a
// string that is really empty.
std::string LoadString(uint32_t id) {
  std::string s;
  LoadString(id, s);
  return s;
}

namespace {

constexpr int kMaxField = 256;  // width and precision limit

// Reads digits from i and leaves i on the first non-digit. No digits gives 0 and success, so "%d"
// has width 0 and "%.f" precision 0, as in printf. The limit is checked after each digit, so a
// long run of digits fails before the int can overflow: 256 passes, 257 does not.
bool ReadNumber(std::string_view f, size_t& i, int& value) {
  value = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    value = value * 10 + (f[i] - '0');
    if (value > kMaxField) return false;
    ++i;
  }
  return true;
}

// Width is a minimum counted in bytes: a longer body is appended whole. "ab" at width 5 gets three
// spaces in front, or behind when left is set.
void Pad(std::string& out, std::string_view body, int width, bool left) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (!left && body.size() < w) out.append(w - body.size(), ' ');
  out.append(body);
  if (left && body.size() < w) out.append(w - body.size(), ' ');
}

}  // namespace

// A printf-style formatter over typed arguments. Each conversion is parsed, checked against the
// type of its argument and rebuilt as a fresh spec, so the text never reaches snprintf as it
// stands. Unknown conversions, wrong types, oversized fields and a wrong argument count give
// nullopt. Example: "%05d" with a signed 42 has flags "0" and width 5, becomes "%05lld" and prints
// "00042".
std::optional<std::string> FormatText(std::string_view f, std::span<const FormatArg> args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      out.push_back(f[i++]);
      continue;
    }
    ++i;
    // "%%" is a literal percent sign and takes no argument.
    if (i < f.size() && f[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    std::string flags;
    while (i < f.size() && std::string_view("-+ 0#").find(f[i]) != std::string_view::npos) {
      // Repeated flags are dropped, which keeps the rebuilt spec short however many the text
      // contains.
      if (flags.find(f[i]) == std::string::npos) flags.push_back(f[i]);
      ++i;
    }
    // Precision -1 means none was given, which differs from an explicit 0.
    int width = 0, precision = -1;
    if (!ReadNumber(f, i, width)) return std::nullopt;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (!ReadNumber(f, i, precision)) return std::nullopt;
    }
    // Length modifiers say nothing here: the argument carries its type.
    if (f.substr(i, 3) == "I64") {
      i += 3;
    } else {
      while (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'L')) ++i;
    }
    // The text ended inside a conversion, for example with a lone "%" as its last character.
    if (i >= f.size()) return std::nullopt;
    const char conv = f[i++];
    if (next >= args.size()) return std::nullopt;
    const FormatArg& a = args[next++];

    // Carries only the flags, width and precision parsed above. The length modifier is added below
    // to suit the type actually passed to snprintf, because a mismatch there is undefined
    // behaviour.
    std::string spec = "%" + flags;
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    // Only integer conversions write here. Width and precision are each at most 256, so the 576
    // bytes hold the widest field with its sign or prefix.
    char buf[kMaxField * 2 + 64];
    int n = 0;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        if (a.type() == FormatArg::Type::Signed) {
          long long v = a.AsSigned();
          if (conv == 'd' || conv == 'i') {
            n = std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), v);
          } else {
            n = std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(),
                              static_cast<unsigned long long>(v));
          }
        } else if (a.type() == FormatArg::Type::Unsigned) {
          unsigned long long v = a.AsUnsigned();
          if (conv == 'd' || conv == 'i') {
            n = std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), static_cast<long long>(v));
          } else {
            n = std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), v);
          }
        } else {
          return std::nullopt;
        }
        break;
      }
      case 'c': {
        if (a.type() == FormatArg::Type::Text || a.type() == FormatArg::Type::Double)
          return std::nullopt;
        // Keeps the low byte of the integer: 65 gives "A". Padding goes through Pad, so of the
        // flags only '-' has an effect.
        const char c = static_cast<char>(a.type() == FormatArg::Type::Signed ? a.AsSigned()
                                                                             : a.AsUnsigned());
        Pad(out, std::string_view(&c, 1), width, flags.find('-') != std::string::npos);
        continue;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        double v = 0;
        switch (a.type()) {
          case FormatArg::Type::Double: v = a.AsDouble(); break;
          case FormatArg::Type::Signed: v = static_cast<double>(a.AsSigned()); break;
          case FormatArg::Type::Unsigned: v = static_cast<double>(a.AsUnsigned()); break;
          case FormatArg::Type::Text: return std::nullopt;
        }
        // %f of a huge number would not fit the buffer: let snprintf size it.
        const std::string full = spec + conv;
        // The first call only measures. The string gets one extra byte for the terminator, which
        // the resize then removes.
        const int need = std::snprintf(nullptr, 0, full.c_str(), v);
        if (need < 0) return std::nullopt;
        std::string tmp(static_cast<size_t>(need) + 1, '\0');
        std::snprintf(tmp.data(), tmp.size(), full.c_str(), v);
        tmp.resize(static_cast<size_t>(need));
        out += tmp;
        continue;
      }
      case 's': {
        if (a.type() != FormatArg::Type::Text) return std::nullopt;
        std::string_view s = a.AsText();
        // The cut comes before the padding: "%5.2s" with "abc" becomes "ab" and then three spaces
        // followed by "ab".
        if (precision >= 0 && s.size() > static_cast<size_t>(precision))
          s = s.substr(0, static_cast<size_t>(precision));
        Pad(out, s, width, flags.find('-') != std::string::npos);
        continue;
      }
      default:
        return std::nullopt;
    }
    if (n < 0) return std::nullopt;
    out.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
  }
  // Leftover arguments fail too, so text and call must agree exactly on the count.
  if (next != args.size()) return std::nullopt;
  return out;
}

// Reports an unknown id or a format mismatch as false with out cleared, where FormatStringArgs
// falls back to the raw text.
bool TryFormatStringArgs(uint32_t id, std::span<const FormatArg> args, std::string& out) {
  std::string text;
  if (!LoadString(id, text)) {
    out.clear();
    return false;
  }
  auto r = FormatText(text, args);
  if (!r) {
    out.clear();
    return false;
  }
  out = std::move(*r);
  return true;
}

// Meant for display: if the arguments do not fit, the unformatted string is returned, placeholders
// included. An unknown id gives an empty string.
std::string FormatStringArgs(uint32_t id, std::span<const FormatArg> args) {
  std::string text = LoadString(id);
  auto r = FormatText(text, args);
  return r ? std::move(*r) : text;
}

// Replaces %1 to %9 in a single pass, so a "%2" inside an inserted argument stays as it is. Only
// one digit is read: "%10" is argument 1 followed by "0". A placeholder without an argument is
// copied unchanged, and "%%" has no special meaning.
std::string FormatPositional(std::string_view text, std::span<const std::string_view> args) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t k = static_cast<size_t>(text[i + 1] - '1');
      if (k < args.size()) {
        out += args[k];
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string FormatStringPositional(uint32_t id, std::initializer_list<std::string_view> args) {
  return FormatPositional(LoadString(id), std::span<const std::string_view>(args.begin(), args.size()));
}

// --- document strings ------------------------------------------------------------------------

bool GetDocStringField(std::string_view s, int index, std::string& out) {
  out.clear();
  if (index < windowTitle || index > regFileTypeName) return false;
  for (int k = 0; k < index; ++k) {
    const size_t nl = s.find('\n');
    if (nl == std::string_view::npos) return false;
    s.remove_prefix(nl + 1);
  }
  out.assign(s.substr(0, s.find('\n')));
  return true;
}

bool GetDocString(uint32_t id, int index, std::string& out) {
  std::string s;
  if (!LoadString(id, s)) {
    out.clear();
    return false;
  }
  return GetDocStringField(s, index, out);
}

// --- menus (registry part) -------------------------------------------------------------------

int RegisterMenu(MenuTemplate menu) {
  std::vector<uint32_t> dups;
  {
    std::unique_lock lock(T().mu);
    // Read the id before the move below empties the template.
    const uint32_t id = menu.id;
    Insert(T().menus, id, std::move(menu), dups);
  }
  return Report(ResourceKind::Menu, dups);
}

// The pointer is used after the lock is gone. That holds because entries are neither erased nor
// changed once registered; code that replaced a menu would leave callers with a dangling pointer.
const MenuTemplate* FindMenuTemplate(uint32_t id) {
  std::shared_lock lock(T().mu);
  auto it = T().menus.find(id);
  return it == T().menus.end() ? nullptr : &it->second;
}

// --- dialogs ---------------------------------------------------------------------------------

const char* ControlKindName(ControlKind kind) {
  // There is no default label, so a compiler that checks enum switches can point out a new kind
  // without a name. The "?" below is for values outside the enumerators.
  switch (kind) {
    case ControlKind::Static: return "Static";
    case ControlKind::Edit: return "Edit";
    case ControlKind::PushButton: return "PushButton";
    case ControlKind::DefPushButton: return "DefPushButton";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::AutoCheckBox: return "AutoCheckBox";
    case ControlKind::RadioButton: return "RadioButton";
    case ControlKind::AutoRadioButton: return "AutoRadioButton";
    case ControlKind::GroupBox: return "GroupBox";
    case ControlKind::OwnerDrawButton: return "OwnerDrawButton";
    case ControlKind::ComboSimple: return "ComboSimple";
    case ControlKind::ComboDropDown: return "ComboDropDown";
    case ControlKind::ComboDropList: return "ComboDropList";
    case ControlKind::ListBox: return "ListBox";
    case ControlKind::ListControl: return "ListControl";
    case ControlKind::Tree: return "Tree";
    case ControlKind::Tab: return "Tab";
    case ControlKind::Spin: return "Spin";
    case ControlKind::Progress: return "Progress";
    case ControlKind::DateTime: return "DateTime";
    case ControlKind::RichEdit: return "RichEdit";
    case ControlKind::Slider: return "Slider";
    case ControlKind::Custom: return "Custom";
  }
  return "?";
}

// Where several controls share an id, the first in template order is returned. The pointer refers
// into this template's own list and lasts only as long as that does.
const ControlTemplate* DialogTemplate::FindControl(uint32_t controlId) const {
  for (const auto& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

int RegisterDialog(DialogTemplate dialog) {
  std::vector<uint32_t> dups;
  {
    std::unique_lock lock(T().mu);
    const uint32_t id = dialog.id;
    Insert(T().dialogs, id, std::move(dialog), dups);
  }
  return Report(ResourceKind::Dialog, dups);
}

const DialogTemplate* FindDialogTemplate(uint32_t id) {
  std::shared_lock lock(T().mu);
  auto it = T().dialogs.find(id);
  return it == T().dialogs.end() ? nullptr : &it->second;
}

std::vector<uint32_t> DialogTemplateIds() {
  std::vector<uint32_t> ids;
  {
    std::shared_lock lock(T().mu);
    ids.reserve(T().dialogs.size());
    for (const auto& entry : T().dialogs) ids.push_back(entry.first);
  }
  // Hash-map order is unspecified, so sorting gives callers a repeatable list. It works on the
  // local copy, after the lock is released.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Derives the units from the font height at 96 pixels per inch: 9 points give 9 * 96 / 72 = 12
// pixels, so y is 12 and x is half of it rounded up, 6. A size that is not positive gives default
// units.
DialogBaseUnits GetDialogBaseUnits(int pointSize) {
  if (pointSize <= 0) return {};
  const int h = MulDiv(pointSize, 96, 72);
  if (h <= 0) return {};
  return {(h + 1) / 2, h};
}

// Four horizontal units make one base width, and eight vertical units one base height. With base 6
// by 12, 10 units are 15 pixels in either direction.
int DialogUnitsToPixelsX(int dlu, DialogBaseUnits base) { return MulDiv(dlu, base.x, 4); }
int DialogUnitsToPixelsY(int dlu, DialogBaseUnits base) { return MulDiv(dlu, base.y, 8); }

RECT MapDialogRect(const DlgRect& r, DialogBaseUnits base) {
  RECT px;
  px.left = DialogUnitsToPixelsX(r.x, base);
  px.top = DialogUnitsToPixelsY(r.y, base);
  // Maps the far edge itself instead of adding a mapped width to left, so rounding cannot open a
  // gap between neighbours. With base.x 6, a control at x 1 with cx 1 ends at 2 * 6 / 4 = 3,
  // exactly where one at x 2 begins.
  px.right = DialogUnitsToPixelsX(r.x + r.cx, base);
  px.bottom = DialogUnitsToPixelsY(r.y + r.cy, base);
  return px;
}

// --- accelerators ----------------------------------------------------------------------------

int RegisterAccelerators(uint32_t id, std::span<const AccelEntry> entries) {
  std::vector<uint32_t> dups;
  {
    std::unique_lock lock(T().mu);
    Insert(T().accels, id, std::vector<AccelEntry>(entries.begin(), entries.end()), dups);
  }
  return Report(ResourceKind::Accelerator, dups);
}

const std::vector<AccelEntry>* FindAccelerators(uint32_t id) {
  std::shared_lock lock(T().mu);
  auto it = T().accels.find(id);
  return it == T().accels.end() ? nullptr : &it->second;
}

// Returns the command of the first matching entry, so table order decides between duplicates. 0
// means no match, which makes 0 unusable as a command id.
uint32_t MatchAccelerator(std::span<const AccelEntry> table, uint32_t key, bool isChar,
                          bool ctrl, bool shift, bool alt) {
  for (const auto& e : table) {
    const bool virt = (e.flags & FVIRTKEY) != 0;
    // Virtual-key entries match only key events, and character entries only character events.
    if (virt == isChar) continue;
    if (virt) {
      // Codes 0x60..0x7B are the keypad and F1..F12, never letters: no case folding.
      if (e.key != key) continue;
      // Modifiers must match exactly in both directions: an entry for Ctrl+S does not fire on
      // Ctrl+Shift+S.
      if (((e.flags & FCONTROL) != 0) != ctrl) continue;
      if (((e.flags & FSHIFT) != 0) != shift) continue;
      if (((e.flags & FALT) != 0) != alt) continue;
    } else {
      if (e.key != key) continue;
      // Ctrl and Shift are not compared here, since a character code already reflects them; Alt is
      // still checked.
      if (((e.flags & FALT) != 0) != alt) continue;
    }
    return e.cmd;
  }
  return 0;
}

// --- images ----------------------------------------------------------------------------------

int RegisterBitmaps(std::span<const ImageEntry> entries) {
  return RegisterImages(&Tables::bitmaps, ResourceKind::Bitmap, entries);
}
int RegisterIcons(std::span<const ImageEntry> entries) {
  return RegisterImages(&Tables::icons, ResourceKind::Icon, entries);
}
std::string FindBitmapFile(uint32_t id) { return FindImage(&Tables::bitmaps, id); }
std::string FindIconFile(uint32_t id) { return FindImage(&Tables::icons, id); }

void SetResourceDirectory(std::string dir) {
  std::unique_lock lock(T().mu);
  T().resourceDir = std::move(dir);
}

std::string GetResourceDirectory() {
  std::shared_lock lock(T().mu);
  return T().resourceDir;
}

// Reads the whole file and hands it to DecodeBmp. A file that is missing, empty, too large or only
// partly readable gives nullopt before any decoding.
std::optional<ResourceImage> LoadImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The largest acceptable image, with room for headers.
  constexpr std::streamoff kMaxFile =
      static_cast<std::streamoff>(kMaxImageSide) * kMaxImageSide * 4 + (1 << 20);
  // The size is checked before the buffer is allocated. A failed tellg returns -1 and is caught
  // here as well.
  if (size <= 0 || size > kMaxFile) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return DecodeBmp(bytes);
}

// Nothing is cached: each call reads the file again, using the resource directory set at that
// moment. The two lookups lock separately, and no lock is held during file access.
std::optional<ResourceImage> LoadBitmapImage(uint32_t id) {
  const std::string file = FindBitmapFile(id);
  if (file.empty()) return std::nullopt;
  return LoadImageFile(GetResourceDirectory() + "/" + file);
}

std::optional<ResourceImage> LoadIconImage(uint32_t id) {
  const std::string file = FindIconFile(id);
  if (file.empty()) return std::nullopt;
  return LoadImageFile(GetResourceDirectory() + "/" + file);
}

}  // namespace pf
