/*
 * Looks up the form's eighteen controls by id and hands them to PlaceTextRow as two lines, each
 * item with its share of the width, whether it must fit its text, and its inset in pixels.
 */
#include "futures/LevelOneRows.h"

#include "shell/controls/TextRow.h"

void PlaceLevelOneRows(pf::Wnd& form, const LevelOneRowIds& ids, int label, int value, int lastValue,
                       int row2Height) {
    auto item = [&form](uint32_t id, int share, bool fit = false, int inset = 0) {
        return TextRowItem{form.GetDlgItem(static_cast<int>(id)), share, fit, inset};
    };
    const uint32_t* a = ids.row1;
    const TextRowItem row1[] = {item(a[0], label, true),    item(a[1], value), item(a[2], label, true, 5),
                                item(a[3], value),          item(a[4], label, true, 5), item(a[5], value),
                                item(a[6], label, true, 5), item(a[7], value)};
    PlaceTextRow(row1, 90, 5, 20);
    const uint32_t* b = ids.row2;
    // The spacer b[2] takes a label's share without the fit flag, so its text does not ask for
    // more width.
    const TextRowItem row2[] = {item(b[0], label, true),    item(b[1], value),
                                item(b[2], label, false, 5), item(b[3], value),
                                item(b[4], label, true, 5), item(b[5], value),
                                item(b[6], label, true, 5), item(b[7], value),
                                item(b[8], label, true),    item(b[9], lastValue)};
    PlaceTextRow(row2, 10, 30, row2Height);
}
