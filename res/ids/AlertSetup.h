#pragma once
// Ids of the AlertSetup table: the alert setup window (form 206) and the general alert dialogs (163, the filter, name and symbol list manager dialogs).
#include <cstdint>

// --- the alert setup window (form 206) --------------------------------------------------------
inline constexpr uint32_t IDD_ALERT_SETUP = 206;
inline constexpr uint32_t IDC_AS_GENERAL_GROUP = 3311;     // "アラーム一般"
inline constexpr uint32_t IDC_AS_GENERAL_LIST = 33042;     // sorted, notifying
inline constexpr uint32_t IDC_AS_GENERAL_ADD = 33043;      // "追加"
inline constexpr uint32_t IDC_AS_GENERAL_EDIT = 33044;     // "編集"
inline constexpr uint32_t IDC_AS_GENERAL_DELETE = 33045;   // "削除"
inline constexpr uint32_t IDC_AS_GENERAL_DELETE_ALL = 33046;   // "全削除"
inline constexpr uint32_t IDC_AS_SYMBOL_LIST = 2259;       // "シンボルリスト": hidden, never shown
inline constexpr uint32_t IDC_AS_SPECIFIC_GROUP = 3312;    // "特殊アラーム"
inline constexpr uint32_t IDC_AS_SPECIFIC_LIST = 33047;    // sorted, notifying
inline constexpr uint32_t IDC_AS_SPECIFIC_ADD = 1228;      // "追加"
inline constexpr uint32_t IDC_AS_SPECIFIC_EDIT = 1229;     // "編集"
inline constexpr uint32_t IDC_AS_SPECIFIC_DELETE = 1230;   // "削除"
inline constexpr uint32_t IDC_AS_SPECIFIC_DELETE_ALL = 1243;   // "全削除"

// --- the general alert dialog (163) -------------------------------------------------------------
inline constexpr uint32_t IDD_GENERAL_ALERT = 163;
inline constexpr uint32_t IDC_GA_CROSSED = 33033;
inline constexpr uint32_t IDC_GA_LOCKED = 33034;
inline constexpr uint32_t IDC_GA_HIGH = 33035;
inline constexpr uint32_t IDC_GA_LOW = 33036;
inline constexpr uint32_t IDC_GA_VOLUME = 1543;
inline constexpr uint32_t IDC_GA_UP = 1145;
inline constexpr uint32_t IDC_GA_UP_DOLLAR = 1544;         // "$"
inline constexpr uint32_t IDC_GA_UP_PERCENT = 1545;        // "%"
inline constexpr uint32_t IDC_GA_DOWN = 1146;
inline constexpr uint32_t IDC_GA_DOWN_DOLLAR = 33039;      // "$"
inline constexpr uint32_t IDC_GA_DOWN_PERCENT = 33040;     // "%"
inline constexpr uint32_t IDC_GA_FILTER = 33041;           // "フィルター"

// --- the alert filter dialog (181) --------------------------------------------------------------
inline constexpr uint32_t IDD_ALERT_FILTER = 181;
inline constexpr uint32_t IDC_AF_MODE = 33051;             // "BETWEEN", "ABOVE", "BELOW"
inline constexpr uint32_t IDC_AF_FIRST = 33052;
inline constexpr uint32_t IDC_AF_SECOND = 33053;
inline constexpr uint32_t IDC_AF_NYSE = 33057;
inline constexpr uint32_t IDC_AF_NNM = 33054;
inline constexpr uint32_t IDC_AF_SMALL_CAP = 33055;
inline constexpr uint32_t IDC_AF_OTCBB = 33056;

// --- the alert name dialog (176) ----------------------------------------------------------------
inline constexpr uint32_t IDD_ALERT_NAME = 176;
inline constexpr uint32_t IDC_AN_PROMPT = 1336;
inline constexpr uint32_t IDC_AN_NAME = 1153;

// --- the symbol list manager (483) --------------------------------------------------------------
inline constexpr uint32_t IDD_SYMBOL_LIST_MANAGER = 483;
inline constexpr uint32_t IDC_SLM_LIST_NAME = 2260;
inline constexpr uint32_t IDC_SLM_LISTS = 1008;
inline constexpr uint32_t IDC_SLM_ADD_LIST = 2252;         // "追加"
inline constexpr uint32_t IDC_SLM_DELETE_LIST = 2253;      // "削除"
inline constexpr uint32_t IDC_SLM_SYMBOL = 2261;
inline constexpr uint32_t IDC_SLM_SYMBOLS = 1063;
inline constexpr uint32_t IDC_SLM_ADD_SYMBOL = 2254;       // "１件追加"
inline constexpr uint32_t IDC_SLM_DELETE_SYMBOL = 2255;    // "１件削除"
inline constexpr uint32_t IDC_SLM_DELETE_ALL = 2256;       // "全て削除"
inline constexpr uint32_t IDC_SLM_IMPORT = 2257;           // "ファイルからインポート"
inline constexpr uint32_t IDC_SLM_SAVE = 2258;             // "ファイルに保存"

// --- strings ------------------------------------------------------------------------------------
inline constexpr uint32_t IDS_ALERT_SETUP_DOC = 209;       // the window kind's document string
inline constexpr uint32_t IDS_ALERT_FILTER_REQUIRED = 306; // "フィルターを設定してください ..."
inline constexpr uint32_t IDS_ALERT_HIGH_BELOW_LOW = 312;  // "Highプライス値がLowプライスねより低いです"
inline constexpr uint32_t IDS_ALERT_NAME_EXISTS = 313;     // the name, then "このアラーム名は既に存在します"
inline constexpr uint32_t IDS_ALERT_NAME_EMPTY = 61961;    // no name typed
inline constexpr uint32_t IDS_ALERT_NAME_CHARACTER = 61962;   // a comma or control byte in a name
inline constexpr uint32_t IDS_ALERT_BOUND_CHARACTER = 61963;  // a separator or control byte in a bound
inline constexpr uint32_t IDS_ALERT_NAME_TOO_LONG = 61964;    // a name longer than the records hold
inline constexpr uint32_t IDS_ALERT_GONE = 61965;             // the edited alert left the list meanwhile
