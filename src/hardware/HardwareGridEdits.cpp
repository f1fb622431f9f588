/*
 * Applies the usage grid's cell edits to the lines of an HWCard and builds the editor that a
 * parameter cell opens. InfoEditorOf tries its choices in order: nothing, a typed number or text
 * box, the command list, or an option list from HardwareUsages with the line's value selected. The
 * Commit functions take the row list that SelectedRows yields. CommitUsage also seeds start values
 * through setStartValues, while CommitOption and CommitValue write only the rows that share the
 * first row's usage. Rows outside 1 to HWCard::kMaxLines are skipped everywhere.
 */
#include "HardwareGridEdits.h"

#include "CheckedNumber.h"
#include "HWAction.h"
#include "LocalisationFN.h"

namespace HardwareGridEdits {

namespace {

// Consecutive numbers for the lines of one selection that have none yet, starting again at 1
// after the last entry of the usage's option list.
int counterLimit(std::int32_t action) {
    // The limits 10, 12 and 400 equal the lengths of the numbered lists that
    // HardwareUsages::OptionList builds for these usages; 0 means no running number.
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

// counter belongs to CommitUsage's walk and advances after every line, even one that keeps a
// nonzero parameter 1. Example for IC Trigger over 12 empty lines: 1 to 10, then 11 exceeds 10 and
// becomes 1, then 2.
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
        // 0 and values above 1 become 1.
        if (data[1] == 0 || data[1] > 1)
            data[1] = 1;
        break;
    case hwaSetTime:
        // Set Time starts with offset 0 and "Set on Activate" (parameter 2 at 0); its text
        // parameters are left untouched.
        data.fill(0);
        break;
    case hwaCartControl:
        // Parameter 2 is the typed cart number, and 0 becomes 1; parameter 1 (0 is Play Cart) is
        // left as it is.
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
    // The first row decides the usage. An invalid first row yields an empty result, so the edit
    // changes nothing.
    const std::int32_t action = card.Line(rows.first()).Action;
    for (int row : rows) {
        if (validRow(row) && card.Line(row).Action == action)
            result.append(row);
    }
    return result;
}

// Whether a usage has a parameter of options: one without it opens nothing, one this table
// does not know an empty list.
bool opensList(std::int32_t action, int parameter) {
    // For parameter 1, every usage except these three opens a list, even when OptionList gives it
    // an empty one.
    if (parameter == 1)
        return action != hwaNotAssigned && action != hwaTavrinMaster &&
               action != hwaSelectMasterBCD;
    // For parameters 2 to 4, only the usages not named here open a list. Cart Control's typed
    // parameter 2 is caught earlier by TypedNumber, and parameters 3 and 4 get an empty list from
    // OptionList.
    switch (action) {
    case hwaNotAssigned:
    case hwaICTrigger:
    case hwaICDisplay:
    case hwaLogOther:
    case hwaOnAirControl:
    case hwaLogMode:
    case hwaCommand:
    case hwaMiscInput:
    case hwaTavrinMaster:
    case hwaSelectMaster:
    case hwaSelectMasterBCD:
    case hwaMiscOutput:
    case hwaPlayGroup:
    case hwaGroupActive:
    case hwaKillAllAudio:
        return false;
    default:
        return true;
    }
}

// Values are 1-based positions, but CommitOption stores a Command's choice.Text. Position is the
// last name matching the stored text regardless of case, else 0. An empty commandNames gives an
// empty list.
InfoEditor commandList(const QString& stored, const std::function<QStringList()>& commandNames) {
    InfoEditor editor{InfoEditor::Kind::List, {}, {}, 0};
    const QStringList names = commandNames ? commandNames() : QStringList();
    for (int i = 0; i < names.size(); ++i) {
        editor.Choices.append({names.at(i), i + 1});
        if (names.at(i).compare(stored, Qt::CaseInsensitive) == 0)
            editor.Position = i;
    }
    return editor;
}

} // namespace

InfoEditor InfoEditorOf(const HWLine& line, int parameter, const HardwareUsages::Offer& offer,
                        const std::function<QStringList()>& commandNames) {
    const std::int32_t action = line.Action;
    if (!validParameter(parameter))
        return {};
    // The first check that applies decides the editor, so typed parameters never reach the list
    // lookups.
    if (HardwareUsages::TypedNumber(action, parameter))
        return {InfoEditor::Kind::Number, QString::number(line.ActionData[parameter]), {}, 0};
    if (HardwareUsages::TypedText(action, parameter))
        return {InfoEditor::Kind::Text, line.StringData[parameter], {}, 0};
    // A Command's parameter 1 holds the command name as text, so its list comes from commandNames
    // rather than from OptionList.
    if (parameter == 1 && action == hwaCommand)
        return commandList(line.StringData[1], commandNames);
    if (!opensList(action, parameter))
        return {};
    InfoEditor editor{InfoEditor::Kind::List, {}, {}, 0};
    editor.Choices =
        HardwareUsages::OptionList(action, parameter, line.LineType == hwLineInput, offer);
    const std::int32_t value = line.ActionData[parameter];
    if (parameter == 2 && action == hwaSetTime) {
        editor.Position = value != 0 ? 1 : 0; // any value but 0 counts as "Set on Clear"
        return editor;
    }
    // Other usages select the option with the same Value; a value with no option leaves Position
    // at 0, the first choice.
    for (int i = 0; i < editor.Choices.size(); ++i) {
        if (editor.Choices.at(i).Value == value) {
            editor.Position = i;
            break;
        }
    }
    return editor;
}

QList<int> SelectedRows(int row, int rowSel) {
    QList<int> rows;
    // Example: row 5 and rowSel 3 give 5, 4, 3, and equal rows give one entry. Rows are not
    // range-checked here; the Commit functions skip invalid ones.
    const int step = rowSel < row ? -1 : 1;
    for (int r = row;; r += step) {
        rows.append(r);
        if (r == rowSel)
            break;
    }
    return rows;
}

void CommitUsage(HWCard& card, const QList<int>& rows, std::int32_t action) {
    // Starts at 1 for each commit and advances only for valid rows.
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
        // A Command keeps its parameter as text, so the chosen name is stored, not the choice's
        // Value.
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
    // Parsing happens once, before the loop, so a text that is not a number leaves every row
    // unchanged.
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
    // The description goes to every valid selected row, whatever its usage, and is written as
    // given.
    for (int row : rows) {
        if (validRow(row))
            card.Line(row).Description = text;
    }
}

std::optional<std::int32_t> WholeNumber(const QString& text) {
    return CheckedNumber::Whole<std::int32_t>(LocalisationFN::LeadingNumber(text));
}

} // namespace HardwareGridEdits
