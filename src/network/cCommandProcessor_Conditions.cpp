/*
 * Evaluates one conditional macro line of the form IF(<test><operator><value>) <command> and runs
 * the command only when the test holds. The condition is split at the first operator found, and
 * the test name picks where the actual value comes from: the clock, computer names, hardware lines
 * or fixed values. TestValue carries either a text or a number, plus the required value. Texts are
 * compared upper-cased, numbers against the leading number of the required text, and a test that
 * yields no value fails the line. A passing line returns kExit for EXIT or hands the command to
 * processMacroInternal.
 */
#include "cCommandProcessor.h"

#include "Clock.h"
#include "IHardwareLineTable.h"
#include "IPlayoutGeneral.h"
#include "ISystemInfo.h"
#include "bwGeneral.h"

#include <optional>

namespace {

void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

// The value a test reads: a text, a number, or none.
struct TestValue {
    // A recognised test sets at most one of text and number; required holds the right-hand side as
    // text.
    std::optional<QString> text;
    std::optional<double> number;
    QString required;
};

QString withoutBlanks(QString text) {
    return text.remove(QLatin1Char(' '));
}

QString flagValue(const QString& value) {
    // Upper-case words meaning on give "1" and anything else gives "0", which the numeric
    // comparison then reads, e.g. HARDWARE5=ON requires 1.
    static const QStringList on{"ON", "SET", "ACTIVE", "1", "YES", "TRUE", "OK"};
    return on.contains(value) ? QStringLiteral("1") : QStringLiteral("0");
}

// The recognised log modes are folded to one spelling each; anything else yields a string of
// dashes, which never equals STANDBY, so an = test fails.
QString logModeValue(const QString& value) {
    const QString v = withoutBlanks(value);
    if (v == QLatin1String("AUTO") || v == QLatin1String("AUTOMATION"))
        return QStringLiteral("AUTO");
    if (v == QLatin1String("AUTOFADE"))
        return v;
    if (v == QLatin1String("LIVE") || v == QLatin1String("LIVEASSIST"))
        return QStringLiteral("LIVEASSIST");
    if (v == QLatin1String("STANDBY"))
        return v;
    return QString(17, QLatin1Char('-'));
}

// Operator codes: 1 equal, 2 not equal, 3 less, 4 less or equal, 5 greater, 6 greater or equal;
// any other code fails. QStrings compare lexically.
template <typename T> bool compare(const T& actual, const T& required, int op) {
    switch (op) {
    case 1:
        return actual == required;
    case 2:
        return actual != required;
    case 3:
        return actual < required;
    case 4:
        return actual <= required;
    case 5:
        return actual > required;
    case 6:
        return actual >= required;
    default:
        return false;
    }
}

} // namespace

QString cCommandProcessor::computerNameInPlayout() const {
    IPlayoutGeneral* general = playoutGeneral();
    if (!general)
        return {};
    // The first field of the playout record for this computer's own ID is taken as its name.
    const QStringList info =
        general->GetComputerInfo(static_cast<std::int16_t>(general->ComputerID()));
    return info.value(0);
}

std::int32_t cCommandProcessor::processConditionalMacroCommand(Run& run,
                                                               const QString& commandReference,
                                                               const QString& line) {
    log(QStringLiteral("Start ProcessConditionalMacroCommand ") + line, 5, bwGeneral::bwIndent);
    // The line must start with IF, in any case.
    if (line.left(2).toUpper() != QLatin1String("IF")) {
        log(QStringLiteral("Exit ProcessConditionalMacroCommand - no IF statement "), 5,
            bwGeneral::bwOutdent);
        return kFail;
    }
    int pos = 0;
    // Reads the condition after the IF up to ')'; pos then marks where the command begins, and a
    // pos of 0 is taken to mean no condition.
    QString condition = NextWord(line, 3, QLatin1Char(')'), pos);
    if (pos == 0) {
        log(QStringLiteral("Exit ProcessConditionalMacroCommand - no Condition"), 5,
            bwGeneral::bwOutdent);
        return kFail;
    }
    const QString command = line.mid(pos).trimmed();
    if (!condition.startsWith(QLatin1Char('('))) {
        log(QStringLiteral("Exit ProcessConditionalMacroCommand - invalid Condition"), 5,
            bwGeneral::bwOutdent);
        return kFail;
    }
    // Drops the opening parenthesis and upper-cases the whole condition, value included.
    condition = condition.mid(1).toUpper();

    struct Operator {
        const char* text;
        int code;
    };
    // Two-character operators come before =, < and >, so HOUR>=6 splits as HOUR, >=, 6 rather than
    // HOUR> and =6; the first entry in this list found anywhere in the condition wins.
    static constexpr Operator kOperators[] = {{"<>", 2}, {"!=", 2}, {"<=", 4}, {">=", 6},
                                              {"=", 1},  {"<", 3},  {">", 5}};
    QString testName;
    QString value;
    // With no operator testName stays empty, no test matches, and the line fails.
    int op = 1;
    for (const Operator& candidate : kOperators) {
        const qsizetype at = condition.indexOf(QLatin1String(candidate.text));
        if (at >= 0) {
            testName = condition.left(at);
            value = condition.mid(at + qsizetype(qstrlen(candidate.text)));
            op = candidate.code;
            break;
        }
    }

    TestValue test;
    const QDateTime now = Clock::now();
    // Most tests match by prefix, so extra text after the test word is allowed, while is() demands
    // the exact name.
    const auto begins = [&](const char* word) { return testName.startsWith(QLatin1String(word)); };
    const auto is = [&](std::initializer_list<const char*> words) {
        for (const char* w : words) {
            if (testName == QLatin1String(w))
                return true;
        }
        return false;
    };
    const auto number = [&](double actual) {
        test.number = actual;
        test.required = value;
    };
    if (begins("LOGMODE")) {
        // No automation state reaches this program: the log is always on stand-by.
        test.text = QStringLiteral("STANDBY");
        test.required = logModeValue(value);
    } else if (begins("TAVRINCOMPUTERID")) {
        if (IPlayoutGeneral* general = playoutGeneral())
            number(general->ComputerID());
    } else if (begins("TAVRINCOMPUTERNAME")) {
        if (playoutGeneral()) {
            test.text = withoutBlanks(computerNameInPlayout()).toUpper();
            test.required = withoutBlanks(value);
        }
    } else if (begins("COMPUTERNAME")) {
        test.text = withoutBlanks(ISystemInfo::ComputerName()).toUpper();
        test.required = withoutBlanks(value);
    } else if (begins("LOGGEDIN")) {
        // LOGGEDIN and ONAIR always read 0, so they pass only against an off value, e.g. ONAIR=OFF
        // gives 0 = 0.
        number(0);
        test.required = flagValue(value);
    } else if (begins("CURRENTUSER")) {
        test.text = QString(20, QLatin1Char('#'));
        test.required = value;
    } else if (is({"ONAIR"})) {
        number(0);
        test.required = flagValue(value);
    } else if (begins("HARDWARE")) {
        // The line number follows the eight letters of HARDWARE.
        const std::int32_t n = RoundToLong(LeadingNumber(testName.mid(8)));
        if (n >= 1 && n <= 300 && m_services.HardwareLines) {
            const int card = (n - 1) / 100 + 1;
            const int lineNumber = (n - 1) % 100 + 1;
            number(m_services.HardwareLines->GetLine(card, lineNumber).State ? 1 : 0);
            test.required = flagValue(value);
        }
    } else if (is({"YEAR"})) {
        number(now.date().year());
    } else if (is({"MONTH"})) {
        number(now.date().month());
    } else if (is({"DAY"})) {
        number(now.date().day());
    } else if (is({"WEEKDAY"})) {
        // Qt numbers the weekdays from Monday as 1 to Sunday as 7.
        number(now.date().dayOfWeek());
    } else if (is({"HOUR"})) {
        number(now.time().hour());
    } else if (is({"MINUTE", "MINUTES"})) {
        number(now.time().minute());
    } else if (is({"SECOND", "SECONDS"})) {
        number(now.time().second());
    }

    if (test.text) {
        const QString required = test.required.toUpper();
        if (!compare(QString(*test.text).toUpper(), required, op)) {
            log(QStringLiteral("Exit ProcessConditionalMacroCommand - Failed Test (TestVal=") +
                    test.text->toUpper() + QStringLiteral(" - RequiredResult=") + required,
                5, bwGeneral::bwOutdent);
            return kFail;
        }
    } else if (test.number) {
        // The required text is read as its leading number, e.g. HOUR>=6 compares the current hour
        // with 6.
        const double required = LeadingNumber(test.required);
        if (!compare(*test.number, required, op)) {
            log(QStringLiteral("Exit ProcessConditionalMacroCommand - Failed Test (TestVal=") +
                    QString::number(*test.number) + QStringLiteral(" - RequiredResult=") +
                    QString::number(required),
                5, bwGeneral::bwOutdent);
            return kFail;
        }
    } else {
        // A test that gives no value cannot be met.
        log(QStringLiteral("Exit ProcessConditionalMacroCommand - Failed Test (no value for '") +
                testName + QStringLiteral("')"),
            5, bwGeneral::bwOutdent);
        return kFail;
    }

    // EXIT in place of a command returns kExit; any other command runs as a macro line under the
    // same command reference.
    const std::int32_t result = command.toUpper() == QLatin1String("EXIT")
                                    ? kExit
                                    : processMacroInternal(run, commandReference, command);
    // The closing log line is written through then, once the line's result is known.
    return then(run, result, [](std::int32_t lineResult, bool) {
        log(QStringLiteral("Finish ProcessConditionalMacroCommand"), 5, bwGeneral::bwOutdent);
        return lineResult;
    });
}
