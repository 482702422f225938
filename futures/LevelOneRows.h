#pragma once
// The two Level I rows the futures DOM and the futures order box share: high, low, previous
// close and open from x = 90 on the first line; last, change, size, volume and VWAP from x = 10
// on the second. Labels take a sixteenth of the width (`label`), values an eighth (`value`),
// the labels after the first of a line sitting five pixels into their share; each label is at
// least as wide as its text (PlaceTextRow). User-interface thread only.
#include <cstdint>

#include "platform/ui/Wnd.h"

struct LevelOneRowIds {
    uint32_t row1[8];    // label and value of high, low, close and open
    uint32_t row2[10];   // last label and value, the spacer, change, size label and value,
                         // volume label and value, VWAP label and value
};

// `lastValue`: the VWAP value's share; `row2Height`: the second line's height.
void PlaceLevelOneRows(pf::Wnd& form, const LevelOneRowIds& ids, int label, int value, int lastValue,
                       int row2Height);
