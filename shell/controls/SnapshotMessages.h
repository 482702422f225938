#pragma once
// How a data window files a message in its ring. The answers to the window's own requests (the
// full Level I record, the rows and end markers of the Level II, ECN, NYSE, ADAP, option and
// futures depth snapshots) come once and are not sent again unasked: a window that lost one
// would wait for it for good, its book half built and its updates refused. They are filed as
// protected, so a flood behind them (the day's prints answering a history request) cannot push
// them out of a full ring; the stream of updates stays market data, dropped oldest first.
#include "shell/controls/MessageRing.h"

// 'G' ADAP, 'H' NYSE book or option Level II, 'J' Level II or futures depth, 'K' 'N' 'O' the
// ISLD, ARCA and INCA books, and '6' when its body ends with the complete mark (0x04).
inline bool IsSnapshotAnswer(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != '\x01') return false;
    switch (message[1]) {
    case 'G': case 'H': case 'J': case 'K': case 'N': case 'O': return true;
    case '6': {
        int end = length;
        if (end > 2 && message[end - 1] == '\x03') --end;
        return end > 2 && message[end - 1] == '\x04';
    }
    default: return false;
    }
}

// Protected for a snapshot answer, else `otherwise` (the window's own choice for the rest).
inline MessageClass WindowMessageClass(const char* message, int length, MessageClass otherwise) {
    return IsSnapshotAnswer(message, length) ? MessageClass::Protected : otherwise;
}
