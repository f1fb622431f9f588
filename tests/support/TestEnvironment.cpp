/*
 * A gtest listener gives each test a fresh temporary data root and state folder, the system clock,
 * and a message-box presenter that records each request and answers without showing anything.
 * install() registers the listener. The other functions let a test read and steer the same static
 * state, which lives across tests and is reset at each test's start.
 */
#include "TestEnvironment.h"

#include "Clock.h"
#include "DataRoot.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace TestEnvironment {
namespace {

struct State {
    std::unique_ptr<QTemporaryDir> root;
    // The account's own state folder (XDG_STATE_HOME), where log lines go that no log took.
    std::unique_ptr<QTemporaryDir> stateHome;
    QList<MessageBox::Request> messages;
    std::optional<MessageBox::Answer> answer;
};

State& state() {
    static State s;
    return s;
}

// YesNo or YesNoCancel answers Yes; Ok or OkCancel answers Ok.
MessageBox::Answer firstButton(MessageBox::Buttons buttons) {
    switch (buttons) {
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel:
        return MessageBox::Answer::Yes;
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel:
        break;
    }
    return MessageBox::Answer::Ok;
}

class PerTestSetUp : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        State& s = state();
        s.root = std::make_unique<QTemporaryDir>();
        DataRoot::setRoot(s.root->path());
        s.stateHome = std::make_unique<QTemporaryDir>();
        // Set in the process environment, so code that reads it, and children forked later, use
        // the temporary folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(s.stateHome->path()));
        Clock::useSystemTime();
        s.messages.clear();
        s.answer.reset();
        MessageBox::setPresenter([](const MessageBox::Request& request) {
            state().messages.append(request);
            // An answer set by answerMessagesWith holds for the rest of the test; otherwise the
            // first button is used.
            return state().answer.value_or(firstButton(request.buttons));
        });
    }

    // The presenter and the root are unset before the temporary folders, with their contents, are
    // deleted.
    void OnTestEnd(const testing::TestInfo&) override {
        MessageBox::setPresenter({});
        Clock::useSystemTime();
        DataRoot::setRoot(QString());
        state().root.reset();
        state().stateHome.reset();
    }
};

} // namespace

QString dataRoot() {
    return DataRoot::root();
}

QString stateHome() {
    // Empty outside a test.
    return state().stateHome ? state().stateHome->path() : QString();
}

const QList<MessageBox::Request>& shownMessages() {
    return state().messages;
}

void answerMessagesWith(MessageBox::Answer answer) {
    state().answer = answer;
}

void install() {
    // gtest takes ownership of the listener.
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestSetUp);
}

} // namespace TestEnvironment
