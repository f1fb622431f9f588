/*
 * Holds one pointer per split number, 1 to kSlots, without owning any of them. Numbers outside
 * that range read as null and are ignored when set.
 */
#include "ISplitDisplay.h"

SplitDisplaySlots gSplitDisplays;

ISplitDisplay* SplitDisplaySlots::Display(int splitNumber) const {
    return splitNumber >= 1 && splitNumber <= kSlots ? m_displays[splitNumber - 1] : nullptr;
}

void SplitDisplaySlots::SetDisplay(int splitNumber, ISplitDisplay* display) {
    if (splitNumber >= 1 && splitNumber <= kSlots)
        m_displays[splitNumber - 1] = display;
}

void SplitDisplaySlots::Clear() {
    m_displays.fill(nullptr);
}
