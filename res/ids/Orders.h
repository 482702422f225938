/*
 * Gives each order status character and each rejection reason code the number of the string
 * resource that words it. Nothing is looked up here: the code that holds a status or a reason
 * picks the constant, and the constant picks the text. The numbers have to agree with the string
 * table in the resources, because a changed id loads some other text or none at all. The two
 * families follow different rules: statuses are matched one by one, while long stretches of the
 * reason ids can be worked out from the code.
 */
#pragma once
// Ids of the Orders table.
#include <cstdint>

// Order status texts (by status code).
inline constexpr uint32_t IDS_STATUS_CANCEL_SENT = 325;          // 'A'; also the action word of a cancel
inline constexpr uint32_t IDS_STATUS_CANCEL_CONFIRMED = 326;     // 'B'
// Case matters in the status character: 'C' is a rejected cancel with text 327, while 'c' is a
// rejected replace with text 464. 'A', 'D' and 'M' also have lower-case partners with other
// meanings, so folding the character to upper case first would show the wrong text.
inline constexpr uint32_t IDS_STATUS_CANCEL_REJECTED = 327;      // 'C'
inline constexpr uint32_t IDS_STATUS_CANCEL_EXPIRED = 328;       // 'D'
inline constexpr uint32_t IDS_STATUS_EXECUTED = 329;             // 'E'
inline constexpr uint32_t IDS_STATUS_PARTIAL = 330;              // 'F'
inline constexpr uint32_t IDS_STATUS_PENDING_CANCEL = 331;       // 'G'
// The ids run on without a gap while the characters jump: 'G' is 331 and 'J' is 332, with 'H' at
// 428. An id therefore cannot be computed from the character.
inline constexpr uint32_t IDS_STATUS_REJECTED = 332;             // 'J'
inline constexpr uint32_t IDS_STATUS_CANCELLED = 333;            // 'L'
inline constexpr uint32_t IDS_STATUS_CONFIRMED = 334;            // 'M'
inline constexpr uint32_t IDS_STATUS_STOP = 335;                 // 'O'
inline constexpr uint32_t IDS_STATUS_PENDING = 336;              // 'P'
inline constexpr uint32_t IDS_STATUS_PREVIEW = 337;              // 'R'
inline constexpr uint32_t IDS_STATUS_EXPIRED = 338;              // 'X'
// One string serves both uses, so rewording the status also rewords the action.
inline constexpr uint32_t IDS_STATUS_SENT = 339;                 // 'S'; also the action word of a new order
inline constexpr uint32_t IDS_STATUS_BUSTED = 428;               // 'H'
inline constexpr uint32_t IDS_STATUS_CORRECT_PRICE = 431;        // 'K'
inline constexpr uint32_t IDS_STATUS_REPLACE_SENT = 445;         // 'Y'
inline constexpr uint32_t IDS_STATUS_MARKET_CANCEL = 446;        // '4'
inline constexpr uint32_t IDS_STATUS_REPLACE_CONFIRMED = 450;    // 'm'
inline constexpr uint32_t IDS_STATUS_REPLACE_PENDING = 451;      // 'd'
inline constexpr uint32_t IDS_STATUS_REPLACE_DONE = 453;         // 'a'
inline constexpr uint32_t IDS_STATUS_TRADE_ENDED = 454;          // 'T'
inline constexpr uint32_t IDS_STATUS_REPLACE_REJECTED = 464;     // 'c'

// Server reason texts of rejections (by reason code).
inline constexpr uint32_t IDS_REASON_CORRECTED = 340;            //   0
// From here down to -28 the id equals 340 minus the reason code: -12 gives 340 + 12 = 352, and -28
// gives 368.
inline constexpr uint32_t IDS_REASON_DATA_FORMAT = 341;          //  -1
inline constexpr uint32_t IDS_REASON_ORDER_FORMAT = 342;         //  -2
inline constexpr uint32_t IDS_REASON_TRADE_NOT_ALLOWED = 343;    //  -3
inline constexpr uint32_t IDS_REASON_CLOSING_ONLY = 344;         //  -4
inline constexpr uint32_t IDS_REASON_OVER_LIMIT = 345;           //  -5
inline constexpr uint32_t IDS_REASON_OVER_DAY_POWER = 346;       //  -6
inline constexpr uint32_t IDS_REASON_OVER_CASH_LONGS = 347;      //  -7
inline constexpr uint32_t IDS_REASON_OVER_LONGS = 348;           //  -8
inline constexpr uint32_t IDS_REASON_SHORT_SHORTAGE = 349;       //  -9
inline constexpr uint32_t IDS_REASON_NO_OPTIONS = 350;           // -10
inline constexpr uint32_t IDS_REASON_OVER_OPTIONS = 351;         // -11
inline constexpr uint32_t IDS_REASON_COVER_SHORTAGE = 352;       // -12
inline constexpr uint32_t IDS_REASON_CLIENT_ID = 353;            // -13
inline constexpr uint32_t IDS_REASON_DATABASE_OFFLINE = 354;     // -14
inline constexpr uint32_t IDS_REASON_BAD_CONDITION = 355;        // -15
inline constexpr uint32_t IDS_REASON_BAD_SIZE = 356;             // -16
inline constexpr uint32_t IDS_REASON_CANCELLED_AT_MARKET = 357;  // -17
inline constexpr uint32_t IDS_REASON_CANCEL_TIMEOUT = 358;       // -18
inline constexpr uint32_t IDS_REASON_ALREADY_FILLED = 359;       // -19
inline constexpr uint32_t IDS_REASON_CANCEL_PENDING = 360;       // -20
inline constexpr uint32_t IDS_REASON_CANCEL_LATER = 361;         // -21
inline constexpr uint32_t IDS_REASON_MARKET_OFFLINE = 362;       // -22
inline constexpr uint32_t IDS_REASON_NOT_LOGGED_IN = 363;        // -23
inline constexpr uint32_t IDS_REASON_CLOSE_LONGS_FIRST = 364;    // -24
inline constexpr uint32_t IDS_REASON_TRADE_ID_UNKNOWN = 365;     // -25
inline constexpr uint32_t IDS_REASON_NO_BALANCE = 366;           // -26
inline constexpr uint32_t IDS_REASON_NETWORK = 367;              // -27
inline constexpr uint32_t IDS_REASON_ORDER_SERVER = 368;         // -28
// This also catches -29, which has no text of its own. The rule of 340 minus the code would give
// this number for -30, which has 369 instead.
inline constexpr uint32_t IDS_REASON_DATABASE_ERROR = 370;       // every other code
inline constexpr uint32_t IDS_REASON_OVER_BULLETS = 369;         // -30
// For -31 to -33 the id is 416 minus the code. Carrying on from 340 would give 371 to 373, which
// are order-entry refusals of the StockOrders table.
inline constexpr uint32_t IDS_REASON_DATABASE_NOT_READY = 447;   // -31
inline constexpr uint32_t IDS_REASON_STOP_SERVER = 448;          // -32
inline constexpr uint32_t IDS_REASON_REPLACE_COUNT = 449;        // -33
// The codes -34 and -35 follow neither rule: 416 minus the code would give 450 and 451, which are
// status texts.
inline constexpr uint32_t IDS_REASON_STOP_TIMEOUT = 459;         // -34
inline constexpr uint32_t IDS_REASON_NOT_SHORTABLE = 472;        // -35
