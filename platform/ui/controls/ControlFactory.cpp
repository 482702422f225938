/*
 * Turns a dialog or form template entry into a live child window. MakeControlObject picks the C++
 * class from the entry's kind, going to the registry for custom kinds, and
 * CreateControlFromTemplate then works out the style and creates the window on that object. The
 * registry is one process-wide map behind a mutex, shared by the register, unregister and lookup
 * calls. A custom class has to be registered before its template entry is made, since a missed
 * lookup gives null.
 */
#include "platform/ui/controls/ControlFactory.h"

#include <map>
#include <mutex>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/CustomWnd.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/RichEditCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"

namespace pf {

namespace {
struct Registry {
    std::mutex mu;
    std::map<std::string, ControlClassFactory> classes;   // by lower-case name
};
Registry& Classes() {
    // A function-local static is built on the first call, so a registration made during static
    // initialisation of another source file finds the map ready.
    static Registry r;
    return r;
}

// The kind's own style bits, added to what the template gives (a template that already
// carries them is unchanged).
DWORD KindStyle(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton: return BS_PUSHBUTTON;
        case ControlKind::DefPushButton: return BS_DEFPUSHBUTTON;
        case ControlKind::CheckBox: return BS_CHECKBOX;
        case ControlKind::AutoCheckBox: return BS_AUTOCHECKBOX;
        case ControlKind::RadioButton: return BS_RADIOBUTTON;
        case ControlKind::AutoRadioButton: return BS_AUTORADIOBUTTON;
        case ControlKind::GroupBox: return BS_GROUPBOX;
        case ControlKind::OwnerDrawButton: return BS_OWNERDRAW;
        case ControlKind::ComboSimple: return CBS_SIMPLE;
        case ControlKind::ComboDropDown: return CBS_DROPDOWN;
        case ControlKind::ComboDropList: return CBS_DROPDOWNLIST;
        case ControlKind::ListControl: return LVS_REPORT;
        default: return 0;
    }
}
}  // namespace

void RegisterControlClass(std::string_view className, ControlClassFactory factory) {
    auto& r = Classes();
    std::lock_guard g(r.mu);
    // Storing and looking up both fold the name with AsciiLower, so "MyGrid" and "MYGRID" share
    // one entry, while letters outside ASCII must match exactly.
    r.classes[AsciiLower(className)] = std::move(factory);
}

bool UnregisterControlClass(std::string_view className) {
    auto& r = Classes();
    std::lock_guard g(r.mu);
    return r.classes.erase(AsciiLower(className)) > 0;
}

bool IsControlClassRegistered(std::string_view className) {
    auto& r = Classes();
    std::lock_guard g(r.mu);
    return r.classes.count(AsciiLower(className)) > 0;
}

std::unique_ptr<Wnd> MakeControlObject(const ControlTemplate& item) {
    switch (item.kind) {
        case ControlKind::Static: return std::make_unique<Static>();
        case ControlKind::Edit: return std::make_unique<Edit>();
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox:
        case ControlKind::RadioButton:
        case ControlKind::AutoRadioButton:
        case ControlKind::GroupBox:
        case ControlKind::OwnerDrawButton: return std::make_unique<Button>();
        case ControlKind::ComboSimple:
        case ControlKind::ComboDropDown:
        case ControlKind::ComboDropList: return std::make_unique<ComboBox>();
        case ControlKind::ListBox: return std::make_unique<ListBox>();
        case ControlKind::ListControl: return std::make_unique<ListCtrl>();
        case ControlKind::Tree: return std::make_unique<TreeCtrl>();
        case ControlKind::Tab: return std::make_unique<TabCtrl>();
        case ControlKind::Spin: return std::make_unique<SpinButtonCtrl>();
        case ControlKind::Progress: return std::make_unique<ProgressCtrl>();
        case ControlKind::DateTime: return std::make_unique<DateTimeCtrl>();
        case ControlKind::RichEdit: return std::make_unique<RichEditCtrl>();
        case ControlKind::Slider: return std::make_unique<SliderCtrl>();
        case ControlKind::Custom: {
            ControlClassFactory factory;
            {
                auto& r = Classes();
                std::lock_guard g(r.mu);
                auto it = r.classes.find(AsciiLower(item.className));
                // The factory is copied out under the lock and called after its release. It may
                // therefore use the registry itself without deadlocking on the mutex, and an
                // unregister on another thread cannot destroy it while it runs.
                if (it != r.classes.end()) factory = it->second;
            }
            // Null comes back for an unknown name and also for a name registered with an empty
            // function, which IsControlClassRegistered still reports as registered.
            return factory ? factory() : nullptr;
        }
    }
    return nullptr;
}

std::unique_ptr<Wnd> CreateControlFromTemplate(const ControlTemplate& item, Wnd* parent, const RECT& pixelRect) {
    std::unique_ptr<Wnd> wnd = MakeControlObject(item);
    if (!wnd) return nullptr;
    DWORD style = item.style | WS_CHILD;
    // The kind decides the type bits of buttons and combo boxes.
    const DWORD kind = KindStyle(item.kind);
    // The type bits are cleared first because they hold a number, not separate flags. A
    // ComboDropDown entry with style 0x103 (CBS_SORT and CBS_DROPDOWNLIST) becomes 0x100, then
    // 0x102; a plain OR with 0x2 would leave it a drop-list. The range test relies on the order of
    // ControlKind, so the button kinds must stay together.
    if (item.kind >= ControlKind::PushButton && item.kind <= ControlKind::OwnerDrawButton)
        style = (style & ~BS_TYPEMASK) | kind;
    else if (item.kind == ControlKind::ComboSimple || item.kind == ControlKind::ComboDropDown ||
             item.kind == ControlKind::ComboDropList)
        style = (style & ~DWORD{3}) | kind;
    else
        style |= kind;
    // On refusal the unique_ptr destroys the object, so the caller gets either a created window or
    // null.
    if (!wnd->CreateEx(item.exStyle, item.text, style, pixelRect, parent, item.id)) return nullptr;
    return wnd;
}

}  // namespace pf
