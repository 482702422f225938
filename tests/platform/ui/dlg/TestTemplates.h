/*
 * Builds one large order form and five small page templates and hands them to the platform's
 * dialog registry, where a dialog finds its layout by id. The control ids are what the tests use
 * to reach a control, so both sides depend on the same numbers. A fixture calls the registering
 * function in its set-up, before it creates a dialog; calls after the first return at once.
 */
#pragma once
// Dialog templates of the dialog tests, registered once per process.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"

namespace dlgtest {

// No template is registered under IDD_MISSING, and the missing-template test relies on that. The
// three radio ids stay consecutive because the tests pass IDC_BUY and IDC_SHORT as the two ends of
// a range.
enum : uint32_t {
    IDD_ORDER = 9001,
    IDD_PAGE_GENERAL = 9011,
    IDD_PAGE_LIMITS = 9012,
    IDD_PAGE_NESTED = 9013,
    IDD_PAGE_INNER_A = 9014,
    IDD_PAGE_INNER_B = 9015,
    IDD_MISSING = 9099,

    IDC_NAME = 1001,
    IDC_QTY = 1002,
    IDC_PRICE = 1003,
    IDC_CONFIRM = 1004,
    IDC_BUY = 1005,
    IDC_SELL = 1006,
    IDC_SHORT = 1007,
    IDC_ROUTE = 1008,
    IDC_ACCOUNT = 1009,
    IDC_NOTE = 1010,
    IDC_APPLY = 1011,
    IDC_LIMIT = 1020,
    IDC_INNER = 1030,
};

inline void RegisterTestTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    using pf::ControlKind;
    constexpr uint32_t TS = pf::WS_TABSTOP, GR = pf::WS_GROUP;
    pf::DialogTemplate d;
    d.id = IDD_ORDER;
    d.caption = "Order";
    d.style = pf::WS_POPUP | pf::WS_CAPTION | pf::WS_SYSMENU;
    d.rect = {0, 0, 300, 200};
    // WS_GROUP opens a group that runs up to the next control carrying it: Buy, Sell and Short
    // form one, closed by the route list. A label stands directly before its edit so that its
    // mnemonic leads there. The order of the entries is also the tab order.
    d.controls = {
        {pf::IDC_STATIC, ControlKind::Static, "&Name:", {7, 7, 30, 8}, 0, 0, {}},
        {IDC_NAME, ControlKind::Edit, "", {40, 7, 60, 12}, TS | GR, 0, {}},
        {pf::IDC_STATIC, ControlKind::Static, "&Qty:", {7, 22, 30, 8}, 0, 0, {}},
        {IDC_QTY, ControlKind::Edit, "", {40, 22, 60, 12}, TS, 0, {}},
        {IDC_PRICE, ControlKind::Edit, "", {40, 37, 60, 12}, TS, 0, {}},
        {IDC_CONFIRM, ControlKind::AutoCheckBox, "&Confirm", {7, 52, 60, 10}, TS, 0, {}},
        {IDC_BUY, ControlKind::AutoRadioButton, "&Buy", {7, 66, 40, 10}, TS | GR, 0, {}},
        {IDC_SELL, ControlKind::AutoRadioButton, "S&ell", {50, 66, 40, 10}, 0, 0, {}},
        {IDC_SHORT, ControlKind::AutoRadioButton, "Short", {93, 66, 40, 10}, 0, 0, {}},
        {IDC_ROUTE, ControlKind::ComboDropList, "", {7, 80, 60, 60}, TS | GR, 0, {}},
        {IDC_ACCOUNT, ControlKind::ListBox, "", {70, 80, 60, 40}, TS, 0, {}},
        {IDC_NOTE, ControlKind::ComboDropDown, "", {133, 80, 60, 60}, TS, 0, {}},
        {IDC_APPLY, ControlKind::PushButton, "&Apply", {130, 170, 50, 14}, TS, 0, {}},
        {pf::IDOK, ControlKind::DefPushButton, "OK", {186, 170, 50, 14}, TS, 0, {}},
        {pf::IDCANCEL, ControlKind::PushButton, "Cancel", {243, 170, 50, 14}, TS, 0, {}},
    };
    pf::RegisterDialog(d);

    auto page = [](uint32_t id, const char* caption, std::vector<pf::ControlTemplate> controls) {
        pf::DialogTemplate p;
        p.id = id;
        p.caption = caption;
        p.style = pf::WS_CHILD | pf::WS_CAPTION | pf::WS_DISABLED;
        p.rect = {0, 0, 200, 120};
        p.controls = std::move(controls);
        pf::RegisterDialog(std::move(p));
    };
    page(IDD_PAGE_GENERAL, "General", {{IDC_NAME, ControlKind::Edit, "", {7, 7, 80, 12}, TS, 0, {}}});
    page(IDD_PAGE_LIMITS, "Limits", {{IDC_LIMIT, ControlKind::Edit, "", {7, 7, 80, 12}, TS, 0, {}}});
    page(IDD_PAGE_NESTED, "Nested", {});
    // Both inner pages use IDC_INNER, once for an edit and once for a check box, so the id means
    // something only within its own page.
    page(IDD_PAGE_INNER_A, "Inner A", {{IDC_INNER, ControlKind::Edit, "", {7, 7, 80, 12}, TS, 0, {}}});
    page(IDD_PAGE_INNER_B, "Inner B", {{IDC_INNER, ControlKind::AutoCheckBox, "x", {7, 7, 80, 12}, TS, 0, {}}});
}

}  // namespace dlgtest
