#include "shell/controls/KeyNames.h"

#include <array>
#include <mutex>
#include <string>

#include "platform/ui/Keys.h"

namespace {

std::array<std::string, 256>& Table() {
    static std::array<std::string, 256> table;
    return table;
}

void Build() {
    auto& t = Table();
    for (unsigned c = '0'; c <= '9'; ++c) t[c] = std::string(1, static_cast<char>(c));
    for (unsigned c = 'A'; c <= 'Z'; ++c) t[c] = std::string(1, static_cast<char>(c));
    for (unsigned i = 0; i < 24; ++i) t[pf::VK_F1 + i] = "F" + std::to_string(i + 1);
    for (unsigned i = 0; i < 10; ++i) t[pf::VK_NUMPAD0 + i] = "Num " + std::to_string(i);
    const struct {
        pf::UINT vk;
        const char* name;
    } named[] = {
        {pf::VK_BACK, "Backspace"}, {pf::VK_TAB, "Tab"},       {pf::VK_RETURN, "Enter"},
        {pf::VK_PAUSE, "Pause"},    {pf::VK_CAPITAL, "Caps Lock"}, {pf::VK_ESCAPE, "Esc"},
        {pf::VK_SPACE, "Space"},    {pf::VK_PRIOR, "Page Up"}, {pf::VK_NEXT, "Page Down"},
        {pf::VK_END, "End"},        {pf::VK_HOME, "Home"},     {pf::VK_LEFT, "Left"},
        {pf::VK_UP, "Up"},          {pf::VK_RIGHT, "Right"},   {pf::VK_DOWN, "Down"},
        {pf::VK_INSERT, "Insert"},  {pf::VK_DELETE, "Delete"}, {pf::VK_APPS, "Application"},
        {pf::VK_MULTIPLY, "Num *"}, {pf::VK_ADD, "Num +"},     {pf::VK_SEPARATOR, "Num Enter"},
        {pf::VK_SUBTRACT, "Num -"}, {pf::VK_DECIMAL, "Num Del"}, {pf::VK_DIVIDE, "Num /"},
        {pf::VK_SCROLL, "Scroll Lock"}, {pf::VK_OEM_1, ";"},   {pf::VK_OEM_PLUS, "="},
        {pf::VK_OEM_COMMA, ","},    {pf::VK_OEM_MINUS, "-"},   {pf::VK_OEM_PERIOD, "."},
        {pf::VK_OEM_2, "/"},        {pf::VK_OEM_3, "`"},       {pf::VK_OEM_4, "["},
        {pf::VK_OEM_5, "\\"},       {pf::VK_OEM_6, "]"},       {pf::VK_OEM_7, "'"},
    };
    for (const auto& n : named) t[n.vk & 0xFF] = n.name;
}

std::once_flag g_built;

}  // namespace

void InitKeyNameTable() { std::call_once(g_built, Build); }

const char* GetVirtualKeyName(uint16_t virtualKey) {
    InitKeyNameTable();
    if (virtualKey > 0xFF) return nullptr;
    const std::string& name = Table()[virtualKey];
    return name.empty() ? nullptr : name.c_str();
}
