#pragma once

#include "MessageBox.h"

#include <QList>
#include <QString>

// What every test starts with: a fresh temporary data root and state folder, the system clock and a
// message-box presenter that records each box and answers with its first button.
namespace TestEnvironment {

// Called once by the test main.
void install();

QString dataRoot();
// The account's state folder of the test (XDG_STATE_HOME), fresh for each test.
QString stateHome();

// The boxes shown since the test started.
const QList<MessageBox::Request>& shownMessages();
// Answer the next boxes with this instead of the first button.
void answerMessagesWith(MessageBox::Answer answer);

} // namespace TestEnvironment
