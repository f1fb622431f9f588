#pragma once

#include "HeldAnswer.h"

#include <functional>

class cSplits;

// A question whose answer asks the item store about single carts, asked before the store can
// answer them (its first read of a large catalogue): the answer is made in its turn, behind the
// commands that wait for the store too, so that the main thread never waits for the read. The
// wait deletes itself once the answer is made or it was cancelled.
class CartsAnswerWait : public HeldAnswer {
    Q_OBJECT
public:
    using HeldAnswer::HeldAnswer;
    void Start(cSplits& splits, std::function<void()> answer);
    void Cancel() override;

private:
    bool m_cancelled = false;
};
