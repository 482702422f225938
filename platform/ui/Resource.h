#pragma once
// The resource mechanism: string table, menus, dialog and form templates, accelerator tables,
// document strings, bitmaps and icons. Resources are plain data registered by explicit calls
// at start-up (res::RegisterAll for the system's own); afterwards any thread may read them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/gdi/Types.h"

namespace pf {

// ---------------------------------------------------------------------------------------------
// Registration bookkeeping

enum class ResourceKind { String, Menu, Dialog, Accelerator, Bitmap, Icon };

// Called for every id registered twice (the first registration wins). The default handler
// asserts in a debug build and does nothing otherwise; a test installs its own. Passing an
// empty function restores the default. Returns the previous handler.
using DuplicateResourceHandler = std::function<void(ResourceKind, uint32_t id)>;
DuplicateResourceHandler SetDuplicateResourceHandler(DuplicateResourceHandler handler);

// ---------------------------------------------------------------------------------------------
// String table

struct StringEntry {
  uint32_t id;
  std::string_view text;  // UTF-8
};

// Each Register* returns the number of entries refused as duplicates.
int RegisterStrings(std::span<const StringEntry> entries);
std::string LoadString(uint32_t id);                 // empty when absent
bool LoadString(uint32_t id, std::string& out);      // false (out cleared) when absent

// A value for FormatText: integers, floating point numbers and texts, kept with their type so
// that a directive can be checked against what it is given.
class FormatArg {
 public:
  enum class Type { Signed, Unsigned, Double, Text };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T>)
  FormatArg(T v) : type_(Type::Signed), i_(v) {}  // NOLINT: implicit on purpose
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
  FormatArg(T v) : type_(Type::Unsigned), u_(v) {}  // NOLINT
  FormatArg(bool v) : type_(Type::Signed), i_(v ? 1 : 0) {}  // NOLINT
  FormatArg(double v) : type_(Type::Double), d_(v) {}  // NOLINT
  FormatArg(float v) : type_(Type::Double), d_(v) {}  // NOLINT
  FormatArg(const char* s) : type_(Type::Text), s_(s ? std::string_view(s) : "(null)") {}  // NOLINT
  FormatArg(std::string_view s) : type_(Type::Text), s_(s) {}  // NOLINT
  FormatArg(const std::string& s) : type_(Type::Text), s_(s) {}  // NOLINT

  Type type() const { return type_; }
  int64_t AsSigned() const { return i_; }
  uint64_t AsUnsigned() const { return u_; }
  double AsDouble() const { return d_; }
  std::string_view AsText() const { return s_; }

 private:
  Type type_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  std::string_view s_;
};

// printf-style formatting with the directives checked against the arguments: flags "-+ 0#",
// a width and a precision (digits, at most 256), length modifiers h hh l ll I64 (ignored; the
// argument's own type decides), conversions d i u x X o c (integers), e E f g G (numbers;
// integers are converted), s (texts), and "%%". Anything else — an unknown conversion, "*",
// "%n", too few or too many arguments, a text for a number or a number for a text — refuses
// the whole format: nullopt.
std::optional<std::string> FormatText(std::string_view format, std::span<const FormatArg> args);

// Formats string `id`. When the text is absent or does not match the arguments, the text is
// returned unformatted (a message box then shows the bare text rather than nothing).
std::string FormatStringArgs(uint32_t id, std::span<const FormatArg> args);
template <class... A>
std::string FormatString(uint32_t id, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatStringArgs(id, std::span<const FormatArg>(list, sizeof...(A)));
}
// The same with the success reported: false when absent or mismatched (out is then empty).
bool TryFormatStringArgs(uint32_t id, std::span<const FormatArg> args, std::string& out);
template <class... A>
bool TryFormatString(uint32_t id, std::string& out, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return TryFormatStringArgs(id, std::span<const FormatArg>(list, sizeof...(A)), out);
}

// The framework's positional form: "%1".."%9" become the texts given ("%1" with no text given
// stays as it is); any other '%' is kept.
std::string FormatPositional(std::string_view text, std::span<const std::string_view> args);
// String `id` with its %1..%9 filled (empty when absent).
std::string FormatStringPositional(uint32_t id, std::initializer_list<std::string_view> args);

// ---------------------------------------------------------------------------------------------
// Document strings: a string-table text of seven '\n'-separated fields.

enum DocStringIndex : int {
  windowTitle = 0,
  docName = 1,
  fileNewName = 2,
  filterName = 3,
  filterExt = 4,
  regFileTypeId = 5,
  regFileTypeName = 6,
};
// Field `index` of `docString`; false (out empty) when the index is out of range or the text
// has fewer fields. An empty field that exists returns true.
bool GetDocStringField(std::string_view docString, int index, std::string& out);
// Field `index` of string-table entry `id`.
bool GetDocString(uint32_t id, int index, std::string& out);

// ---------------------------------------------------------------------------------------------
// Menus

// Item flags with the values the system stores.
enum : uint32_t {
  MF_BYCOMMAND = 0x0000,
  MF_STRING = 0x0000,
  MF_ENABLED = 0x0000,
  MF_UNCHECKED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_MENUBARBREAK = 0x0020,
  MF_MENUBREAK = 0x0040,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
  MF_DEFAULT = 0x1000,
  MF_RIGHTJUSTIFY = 0x4000,
};
// What GetMenuState and friends answer for an item that does not exist.
inline constexpr uint32_t kMenuNotFound = 0xFFFFFFFFu;

struct MenuItemTemplate {
  uint32_t id = 0;     // command id; 0 for separators and pop-ups
  std::string text;    // UTF-8; '&' marks the mnemonic ("&&" is a literal '&'), "\t" precedes
                       // the accelerator text
  uint32_t flags = 0;  // MF_* (MF_POPUP and MF_SEPARATOR mark the kind)
  std::vector<MenuItemTemplate> items;  // a pop-up's items
};
MenuItemTemplate MenuItem(uint32_t id, std::string text, uint32_t flags = 0);
MenuItemTemplate MenuSeparator();
MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items,
                           uint32_t flags = 0);

struct MenuTemplate {
  uint32_t id = 0;
  std::vector<MenuItemTemplate> items;  // the bar (or the pop-up of a context menu)
};

int RegisterMenu(MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(uint32_t id);  // stays valid for the process's life

// A menu's text taken apart: the label without the '&' marks, the mnemonic character (lower
// case for ASCII letters, UTF-8, empty when none) and the accelerator text after the tab.
struct MenuText {
  std::string label;
  std::string mnemonic;
  std::string accelerator;
};
MenuText SplitMenuText(std::string_view text);
// A text that comes from data (a window title, a file name) as a menu text that shows it as it
// is: every '&' doubled, so none is taken for a mnemonic mark.
std::string MenuLiteral(std::string_view text);

// A runtime menu: a value built from a template (or empty) that the window model changes as
// the framework would (check marks, enabling, modifying, inserting, deleting). Functions that
// take `item` with MF_BYCOMMAND search the pop-ups too; with MF_BYPOSITION they address this
// menu's own items. A pointer from GetSubMenu stays valid until that pop-up is deleted or
// modified. Copies are deep.
class Menu {
 public:
  struct Item {
    uint32_t id = 0;
    std::string text;
    uint32_t flags = 0;         // MF_* state and kind; MF_POPUP when `sub` is set
    std::unique_ptr<Menu> sub;  // a pop-up's items

    Item() = default;
    Item(const Item& o);
    Item& operator=(const Item& o);
    Item(Item&&) noexcept = default;
    Item& operator=(Item&&) noexcept = default;
    ~Item();
  };

  Menu() = default;
  explicit Menu(const MenuTemplate& t);
  explicit Menu(std::span<const MenuItemTemplate> items);
  // Loads the registered menu `id`; false (menu left empty) when there is none.
  bool LoadMenu(uint32_t id);

  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // The command id at `pos`: 0 for a separator, kMenuNotFound for a pop-up or a bad position.
  uint32_t GetMenuItemID(int pos) const;
  // The pop-up at `pos` (nullptr when the item is not a pop-up).
  Menu* GetSubMenu(int pos);
  const Menu* GetSubMenu(int pos) const;
  // The item's flags (state and kind), kMenuNotFound when absent.
  uint32_t GetMenuState(uint32_t item, uint32_t how) const;
  // The item's text, empty when absent.
  std::string GetMenuString(uint32_t item, uint32_t how) const;

  // Both return the previous MF_CHECKED / (MF_GRAYED|MF_DISABLED) state, kMenuNotFound when
  // the item is absent.
  uint32_t CheckMenuItem(uint32_t item, uint32_t flags);
  uint32_t EnableMenuItem(uint32_t item, uint32_t flags);
  // Checks `check` and unchecks the others of the range first..last (ids, or positions with
  // MF_BYPOSITION); by command the range is looked for in the menu that holds `check`.
  bool CheckMenuRadioItem(uint32_t first, uint32_t last, uint32_t check, uint32_t how);

  // `flags` carries the kind (MF_STRING, MF_SEPARATOR), the state and MF_BYPOSITION for how
  // `item` is given. Inserting at a position past the end appends; inserting before a command
  // that does not exist fails.
  bool InsertMenu(uint32_t item, uint32_t flags, uint32_t newId, std::string text);
  bool InsertPopup(uint32_t item, uint32_t flags, Menu popup, std::string text);
  bool AppendMenu(uint32_t flags, uint32_t newId = 0, std::string text = {});
  bool AppendPopup(Menu popup, std::string text, uint32_t flags = 0);
  // Replaces the item's kind, state, id and text. With MF_POPUP a pop-up keeps its items and
  // only its text and state change; otherwise the item becomes what `flags` says.
  bool ModifyMenu(uint32_t item, uint32_t flags, uint32_t newId, std::string text);
  bool DeleteMenu(uint32_t item, uint32_t how);
  bool RemoveMenu(uint32_t item, uint32_t how) { return DeleteMenu(item, how); }

  // One default item per menu; kMenuNotFound as `item` clears it.
  bool SetDefaultItem(uint32_t item, bool byPosition);
  // The default item's command id (or position), kMenuNotFound when none.
  uint32_t GetDefaultItem(bool byPosition) const;

  // The command item `id` anywhere in the tree, nullptr when absent.
  const Item* FindCommand(uint32_t id) const;
  const std::vector<Item>& Items() const { return items_; }

 private:
  // The menu that holds the item named by (item, how), and its index there.
  Menu* Locate(uint32_t item, uint32_t how, size_t* index);
  const Menu* Locate(uint32_t item, uint32_t how, size_t* index) const;

  std::vector<Item> items_;
};

// ---------------------------------------------------------------------------------------------
// Dialog and form templates

enum class ControlKind {
  Static,
  Edit,
  PushButton,
  DefPushButton,
  CheckBox,
  AutoCheckBox,
  RadioButton,
  AutoRadioButton,
  GroupBox,
  OwnerDrawButton,
  ComboSimple,
  ComboDropDown,
  ComboDropList,
  ListBox,
  ListControl,
  Tree,
  Tab,
  Spin,
  Progress,
  DateTime,
  RichEdit,
  Slider,
  Custom,  // a registered window class named by `className`
};
const char* ControlKindName(ControlKind kind);

// A rectangle in dialog units: origin and size, as templates give it.
struct DlgRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  friend bool operator==(const DlgRect&, const DlgRect&) = default;
};

struct ControlTemplate {
  uint32_t id = 0;  // 0xFFFF (IDC_STATIC) for labels nobody addresses
  ControlKind kind = ControlKind::Static;
  std::string text;
  DlgRect rect;
  uint32_t style = 0;  // the control's own style bits, plus WS_* bits
  uint32_t exStyle = 0;
  std::string className;  // for ControlKind::Custom
};
inline constexpr uint32_t IDC_STATIC = 0xFFFF;

struct DialogTemplate {
  uint32_t id = 0;
  bool isForm = false;  // a form view's page (a child without caption) rather than a dialog
  std::string caption;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::string fontFace;  // empty: the default GUI font
  int pointSize = 9;
  DlgRect rect;  // x, y and size of the client area in dialog units
  std::vector<ControlTemplate> controls;

  const ControlTemplate* FindControl(uint32_t controlId) const;
};

int RegisterDialog(DialogTemplate dialog);
const DialogTemplate* FindDialogTemplate(uint32_t id);  // stays valid for the process's life
std::vector<uint32_t> DialogTemplateIds();              // every registered template, ascending

// Dialog base units: pixels per 4 horizontal and per 8 vertical dialog units. They come from
// the template's font through the drawing layer's fixed metrics: the pixel height at 96 dpi
// h = round(pointSize * 96 / 72), x = ceil(h / 2) (a half-width character), y = h (the line
// height). The system's 9-point font gives 6 x 12.
struct DialogBaseUnits {
  int x = 6;
  int y = 12;
};
DialogBaseUnits GetDialogBaseUnits(int pointSize);
inline DialogBaseUnits GetDialogBaseUnits(const DialogTemplate& t) {
  return GetDialogBaseUnits(t.pointSize);
}
// Dialog units to pixels, rounded to the nearest as the platform does.
RECT MapDialogRect(const DlgRect& r, DialogBaseUnits base = {});
int DialogUnitsToPixelsX(int dlu, DialogBaseUnits base = {});
int DialogUnitsToPixelsY(int dlu, DialogBaseUnits base = {});

// ---------------------------------------------------------------------------------------------
// Accelerator tables

enum : uint8_t {
  FVIRTKEY = 0x01,
  FNOINVERT = 0x02,
  FSHIFT = 0x04,
  FCONTROL = 0x08,
  FALT = 0x10,
};

struct AccelEntry {
  uint8_t flags = 0;  // FVIRTKEY: `key` is a virtual-key code; otherwise a character
  uint32_t key = 0;
  uint32_t cmd = 0;
  friend bool operator==(const AccelEntry&, const AccelEntry&) = default;
};

int RegisterAccelerators(uint32_t id, std::span<const AccelEntry> entries);
const std::vector<AccelEntry>* FindAccelerators(uint32_t id);  // valid for the process's life

// The command for a key stroke, 0 when none. A key-down (`isChar` false) matches FVIRTKEY
// entries whose Ctrl, Shift and Alt flags equal the keys held; a character (`isChar` true,
// `key` the character code) matches character entries whose FALT equals the Alt key. Both
// compare exactly: a virtual-key code is not a character ('u' is 0x75, the code of F6). The
// first matching entry wins.
uint32_t MatchAccelerator(std::span<const AccelEntry> table, uint32_t key, bool isChar,
                          bool ctrl, bool shift, bool alt);

// ---------------------------------------------------------------------------------------------
// Bitmaps and icons

struct ImageEntry {
  uint32_t id;
  std::string_view file;  // below the resource directory, e.g. "bitmaps/toolbar.bmp"
};
int RegisterBitmaps(std::span<const ImageEntry> entries);
int RegisterIcons(std::span<const ImageEntry> entries);
std::string FindBitmapFile(uint32_t id);  // relative name; empty when absent
std::string FindIconFile(uint32_t id);

// Where the image files are: "res" below the working directory unless set.
void SetResourceDirectory(std::string dir);
std::string GetResourceDirectory();

// Decoded pixels, top row first, each 0xAARRGGBB (alpha 0xFF when the file has none).
struct ResourceImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;
};

// Reads an uncompressed 24- or 32-bit BMP (BI_RGB, or BI_BITFIELDS with 32 bits), bottom-up or
// top-down, with any of the usual info-header sizes. Refuses (nullopt) anything else: a bad
// signature or header, a size past the limits (16384 per side), data shorter than the rows.
inline constexpr int kMaxImageSide = 16384;
std::optional<ResourceImage> DecodeBmp(std::span<const uint8_t> bytes);
std::optional<ResourceImage> LoadImageFile(const std::string& path);
std::optional<ResourceImage> LoadBitmapImage(uint32_t id);
std::optional<ResourceImage> LoadIconImage(uint32_t id);

}  // namespace pf
