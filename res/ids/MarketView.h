#pragma once
// Ids of the MarketView table: the market view's form, its window and context menus, its
// commands and the arrow pictures of its Symbol column.
#include <cstdint>

// --- form and grid ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_MARKET_VIEW = 101;               // the grid alone
inline constexpr uint32_t IDC_MARKET_VIEW_GRID = 2175;
// The kind's menu (its resource id, with the document string).
inline constexpr uint32_t IDR_MARKET_VIEW_MENU = 129;         // pop-up "マーケットビュー"
inline constexpr uint32_t IDR_MARKET_VIEW_CONTEXT = 136;
// Red down arrow (image 0) and green up arrow (image 1), 10 pixels wide, white as mask.
inline constexpr uint32_t IDB_MARKET_VIEW_ARROWS = 349;

// --- commands --------------------------------------------------------------------------------
inline constexpr uint32_t ID_MV_COLUMNS = 32831;               // "欄"
inline constexpr uint32_t ID_MV_DELETE_ROW = 33016;            // "列を削除" / "行を削除"
inline constexpr uint32_t ID_MV_FONT = 33017;                  // "フォント"
inline constexpr uint32_t ID_MV_COLORS = 33044;                // "色..."
inline constexpr uint32_t ID_MV_GRID_LINES = 33045;            // "グリッド"
inline constexpr uint32_t ID_MV_ADD_SYMBOL = 33066;            // "シンボル追加"
inline constexpr uint32_t ID_MV_ALWAYS_ON_TOP = 33162;         // "常に上部に"
inline constexpr uint32_t ID_MV_PRINT = 57607;
inline constexpr uint32_t ID_MV_PRINT_DIRECT = 57608;
inline constexpr uint32_t ID_MV_PRINT_PREVIEW = 57609;

// --- strings ---------------------------------------------------------------------------------
inline constexpr uint32_t IDS_MV_PRINT_NOT_AVAILABLE = 495;    // the platform has no printer path
// A typed symbol whose key a row holds already: "%s" the symbol as typed; the second also the
// kind the row holds it as (one of the three kind names).
inline constexpr uint32_t IDS_MV_SYMBOL_SHOWN = 61980;
inline constexpr uint32_t IDS_MV_SYMBOL_SHOWN_AS = 61981;
inline constexpr uint32_t IDS_MV_KIND_STOCK = 61982;
inline constexpr uint32_t IDS_MV_KIND_OPTION = 61983;
inline constexpr uint32_t IDS_MV_KIND_FUTURES = 61984;
