#pragma once

#include "Hardware3_FN.h"
#include "HardwareUsages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// What the cell editors of the usage grid write into the lines of a card: a usage with its
// start values, a parameter, a typed value or a description. Every edit empties the
// description of the lines it changes, so the next drawing gives them their usage's default.
namespace HardwareGridEdits {

// What a click on a parameter's cell (1 or 2) opens: nothing for a usage without that
// parameter, a box for a typed number or text, else the option list with the line's value
// selected (the play-out system's command names for a Command, none without it).
struct InfoEditor {
    enum class Kind { None, Number, Text, List };
    Kind Editor = Kind::None;
    QString Text; // the box's start text
    QList<HardwareUsages::Choice> Choices;
    int Position = 0;
};
InfoEditor InfoEditorOf(const HWLine& line, int parameter, const HardwareUsages::Offer& offer,
                        const std::function<QStringList()>& commandNames);

// The selected lines from the clicked line `row` to `rowSel`, both included, walked from the
// clicked line towards the other end.
QList<int> SelectedRows(int row, int rowSel);

void CommitUsage(HWCard& card, const QList<int>& rows, std::int32_t action);
// A parameter (1 to 4) goes only to the selected lines of the clicked line's usage (the first
// of rows): the same parameter means something else under another usage.
void CommitOption(HWCard& card, const QList<int>& rows, int parameter,
                  const HardwareUsages::Choice& choice);
// A typed value: a whole number for ActionData when number, else a text for StringData. A
// text that is no number of 32 bits changes nothing.
void CommitValue(HWCard& card, const QList<int>& rows, int parameter, const QString& text,
                 bool number);
void CommitDescription(HWCard& card, const QList<int>& rows, const QString& text);

// The number at the start of a typed text: blanks anywhere ignored, "&H" and "&O" for hex and
// octal, a fraction to the nearest whole number and a half to the even one; no number gives 0.
// Nothing when it does not fit in 32 signed bits.
std::optional<std::int32_t> WholeNumber(const QString& text);

} // namespace HardwareGridEdits
