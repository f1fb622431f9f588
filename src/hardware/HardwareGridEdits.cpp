#include "HardwareGridEdits.h"

#include "CheckedNumber.h"
#include "HWAction.h"
#include "LocalisationFN.h"

namespace HardwareGridEdits {

namespace {

// Consecutive numbers for the lines of one selection that have none yet, starting again at 1
// after the last entry of the usage's option list.
int counterLimit(std::int32_t action) {
    switch (action) {
    case hwaICTrigger:
    case hwaICDisplay:
        return 10;
    case hwaPlayerControl:
    case hwaPlayerDisplay:
        return 12;
    case hwaLogMode:
        return 4;
    case hwaPlayGroup:
    case hwaGroupActive:
        return 400;
    default:
        return 0;
    }
}

void setStartValues(HWLine& line, std::int32_t action, int& counter) {
    auto& data = line.ActionData;
    if (const int limit = counterLimit(action); limit > 0) {
        if (counter > limit)
            counter = 1;
        if (data[1] == 0)
            data[1] = counter;
        return;
    }
    switch (action) {
    case hwaNotAssigned:
        data.fill(0);
        // Empty, so that no later usage reads a parameter that was never given.
        line.StringData.fill(QString());
        break;
    case hwaLogOther:
        if (data[1] == 0 || data[1] > 1)
            data[1] = 1;
        break;
    case hwaSetTime:
        data.fill(0);
        break;
    case hwaCartControl:
        if (data[2] == 0)
            data[2] = 1;
        break;
    case hwaOnAirControl:
    case hwaMiscInput:
    case hwaMiscOutput:
        if (data[1] == 0)
            data[1] = 1;
        break;
    default:
        break;
    }
}

bool validParameter(int parameter) {
    return parameter >= 1 && parameter <= 4;
}

bool validRow(int row) {
    return row >= 1 && row <= HWCard::kMaxLines;
}

// The rows of a parameter edit: those of the clicked row's usage.
QList<int> sameUsage(const HWCard& card, const QList<int>& rows) {
    QList<int> result;
    if (rows.isEmpty() || !validRow(rows.first()))
        return result;
    const std::int32_t action = card.Line(rows.first()).Action;
    for (int row : rows) {
        if (validRow(row) && card.Line(row).Action == action)
            result.append(row);
    }
    return result;
}

} // namespace

QList<int> SelectedRows(int row, int rowSel) {
    QList<int> rows;
    const int step = rowSel < row ? -1 : 1;
    for (int r = row;; r += step) {
        rows.append(r);
        if (r == rowSel)
            break;
    }
    return rows;
}

void CommitUsage(HWCard& card, const QList<int>& rows, std::int32_t action) {
    int counter = 1;
    for (int row : rows) {
        if (!validRow(row))
            continue;
        HWLine& line = card.Line(row);
        line.Action = action;
        line.Description.clear();
        setStartValues(line, action, counter);
        ++counter;
    }
}

void CommitOption(HWCard& card, const QList<int>& rows, int parameter,
                  const HardwareUsages::Choice& choice) {
    if (!validParameter(parameter))
        return;
    for (int row : sameUsage(card, rows)) {
        HWLine& line = card.Line(row);
        if (line.Action == hwaCommand)
            line.StringData[parameter] = choice.Text;
        else
            line.ActionData[parameter] = choice.Value;
        line.Description.clear();
    }
}

void CommitValue(HWCard& card, const QList<int>& rows, int parameter, const QString& text,
                 bool number) {
    if (!validParameter(parameter))
        return;
    const std::optional<std::int32_t> value = number ? WholeNumber(text) : std::nullopt;
    if (number && !value)
        return;
    for (int row : sameUsage(card, rows)) {
        HWLine& line = card.Line(row);
        if (number)
            line.ActionData[parameter] = *value;
        else
            line.StringData[parameter] = text.trimmed();
        line.Description.clear();
    }
}

void CommitDescription(HWCard& card, const QList<int>& rows, const QString& text) {
    for (int row : rows) {
        if (validRow(row))
            card.Line(row).Description = text;
    }
}

std::optional<std::int32_t> WholeNumber(const QString& text) {
    return CheckedNumber::Whole<std::int32_t>(LocalisationFN::LeadingNumber(text));
}

} // namespace HardwareGridEdits
