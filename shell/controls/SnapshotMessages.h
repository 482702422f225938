#pragma once
// How a data window files a message in its ring. The answers to the window's own requests (the
// full Level I record, the rows and end markers of the Level II, ECN, NYSE, ADAP, option,
// futures and European depth snapshots, the option chain, the end of a prints history) come
// once and are not sent again unasked: a window that lost one would wait for it for good, its
// book half built and its updates refused. The ring itself files them as protected
// (IsRequestAnswer), so a flood behind them cannot push them out of a full ring; the stream of
// updates stays market data, dropped oldest first.
#include "shell/controls/MessageRing.h"

inline bool IsSnapshotAnswer(const char* message, int length) { return IsRequestAnswer(message, length); }

// Protected for an answer, else `otherwise` (the window's own choice for the rest).
inline MessageClass WindowMessageClass(const char* message, int length, MessageClass otherwise) {
    return IsRequestAnswer(message, length) ? MessageClass::Protected : otherwise;
}
