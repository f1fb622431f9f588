// What waits for the stack to unwind (the program's unload) runs only once the nested work under
// it has ended and returned: a dialog's own loop, work that runs events itself, the input box.
#include "NestedEvents.h"
#include "EventLoopWait.h"
#include "frmGoodInputBox.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Request = std::function<void()>;

struct NestedWork {
    const char* name;
    // How the work ends once the request has ended it.
    const char* ended;
    // Runs the work, calls request from inside it, and says how the work ended.
    std::function<QString(const Request& request)> run;
};

QString dialogAnswer(int answer) {
    return answer == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("cancelled");
}

const NestedWork kWorks[] = {
    {"WorkThatRunsEventsItself", "stopped",
     [](const Request& request) {
         bool stopped = false;
         const NestedEvents::Scope working([&] { stopped = true; });
         QTimer::singleShot(0, request);
         const QDeadlineTimer bound(10000);
         while (!stopped && !bound.hasExpired())
             QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
         return stopped ? QStringLiteral("stopped") : QStringLiteral("ran on");
     }},
    {"ModalDialog", "cancelled",
     [](const Request& request) {
         QDialog dialog;
         QTimer::singleShot(0, request);
         return dialogAnswer(dialog.exec());
     }},
    {"InputBoxThatIsNotModal", "cancelled",
     [](const Request& request) {
         QString typed;
         QTimer::singleShot(0, request);
         const bool cancelled = modGoodInputBox::GoodInputBox("Name", "Title", "text", 10, typed,
                                                              nullptr, QString(), false);
         return cancelled ? QStringLiteral("cancelled") : QStringLiteral("answered");
     }},
    // A cancel that shows a message of its own on the way out: that box is closed too.
    {"DialogWhoseCancelShowsAMessage", "cancelled",
     [](const Request& request) {
         QDialog dialog;
         QObject::connect(&dialog, &QDialog::rejected, [] {
             QMessageBox message(QMessageBox::Information, "Title", "Cancelled");
             message.exec();
         });
         QTimer::singleShot(0, request);
         return dialogAnswer(dialog.exec());
     }},
};

class UnwindingAfter : public testing::TestWithParam<NestedWork> {};

TEST_P(UnwindingAfter, EndsTheWorkAndRunsOnlyOnceItHasReturned) {
    QObject context;
    QStringList trace;
    const Request request = [&] {
        NestedEvents::AfterUnwinding(&context, [&] { trace << "then"; });
        trace << "asked";
    };
    QTimer::singleShot(0, [&] {
        const QString ended = GetParam().run(request);
        EXPECT_FALSE(NestedEvents::Running());
        trace << ended;
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return trace.contains("then"); }, 20000))
        << trace.join(',').toStdString();
    EXPECT_EQ(trace, (QStringList{"asked", GetParam().ended, "then"}));
}

INSTANTIATE_TEST_SUITE_P(NestedEvents, UnwindingAfter, testing::ValuesIn(kWorks),
                         [](const testing::TestParamInfo<NestedWork>& info) {
                             return std::string(info.param.name);
                         });

TEST(NestedEvents, NothingNestedRunsItAtOnce) {
    QObject context;
    bool ran = false;
    NestedEvents::AfterUnwinding(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// The window that asked has gone by the time the stack unwinds: nothing runs on it.
TEST(NestedEvents, WhatAskedHasGoneNothingRuns) {
    auto context = std::make_unique<QObject>();
    bool ran = false;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        QTimer::singleShot(
            0, [&] { NestedEvents::AfterUnwinding(context.get(), [&] { ran = true; }); });
        dialog.exec();
        context.reset();
        returned = true;
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return returned; }, 20000));
    // A wait for the next request shows the earlier one has been dropped.
    bool next = false;
    QObject nextContext;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        QTimer::singleShot(
            0, [&] { NestedEvents::AfterUnwinding(&nextContext, [&] { next = true; }); });
        dialog.exec();
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return next; }, 20000));
    EXPECT_FALSE(ran);
}

} // namespace
