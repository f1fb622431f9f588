// The shared error reporter: "There was a problem ..." in a box and in the debug log.
#include "bwGeneral.h"

#include "HeldErrorBoxes.h"
#include "MessageBox.h"

#include <QCursor>
#include <QGuiApplication>

namespace bwGeneral {

QString ReportError(const QString& action, int errorNumber, bool silent) {
    const QString description =
        errorNumber != 0 ? qt_error_string(errorNumber).trimmed() : QString();
    return ShowErrorMessage(action, description, silent);
}

QString ShowErrorMessage(const QString& action, const QString& description, bool silent) {
    // A busy pointer must not stay over the box.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    QString message = QStringLiteral("There was a problem ") + action.trimmed();
    const QString trimmedDescription = description.trimmed();
    if (!trimmedDescription.isEmpty())
        message += QStringLiteral(" and the error's description was reported as : \n\n\"") +
                   trimmedDescription + QLatin1Char('"');
    if (!silent && HeldErrorBoxes::Holding())
        HeldErrorBoxes::Add(message);
    else if (!silent)
        MessageBox::show(message, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    WriteDebugLog(message, 5, bwNone);
    QGuiApplication::restoreOverrideCursor();
    return message;
}

} // namespace bwGeneral
