#pragma once

#include "IGeneralUtility.h"

#include <QWidget>

#include <cmath>

// The dialogs are laid out in twips, as their controls were designed; 15 twips make a pixel.
namespace TwipsLayout {

constexpr int kDefaultBoxHeight = 315;

inline int Pixels(int twips) {
    return static_cast<int>(std::lround(twips / double(IGeneralUtility::kTwipsPerPixel)));
}

inline void Place(QWidget* widget, int left, int top, int width, int height = kDefaultBoxHeight) {
    widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

} // namespace TwipsLayout
