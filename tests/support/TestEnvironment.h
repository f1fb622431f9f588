#pragma once

#include "MessageBox.h"

#include <QList>
#include <QString>

// What every test starts with: a fresh temporary data root, the system clock and a
// message-box presenter that records each box and answers with its first button.
namespace TestEnvironment {

// Called once by the test main.
void install();

QString dataRoot();

// The boxes shown since the test started.
const QList<MessageBox::Request>& shownMessages();
// Answer the next boxes with this instead of the first button.
void answerMessagesWith(MessageBox::Answer answer);

} // namespace TestEnvironment
