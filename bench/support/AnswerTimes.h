#pragma once

#include "BenchSupport.h"
#include "LinkFlood.h"

#include <cstdio>
#include <vector>

// How long a client waited for each answer while a program was flooded, held to what a listener
// would call late. A median, or a median of runs, hides one answer held for seconds: every
// answer of every run counts, their 99th percentile and the slowest, and an answer later than a
// second fails the run however quick the rest were.
namespace AnswerTimes {

inline constexpr double kP99GoalMs = 100.0;
inline constexpr double kLateMs = 1000.0;

// Prints the answers' figures and the goals; whether both were met. No answer at all is a miss.
inline bool Hold(const char* what, const std::vector<double>& answerMs) {
    const double slowest = LinkFlood::Percentile(answerMs, 1.0);
    const double p99 = LinkFlood::Percentile(answerMs, 0.99);
    std::printf("  %s: %zu answers, min %.1f ms, median %.1f ms, 99th percentile %.1f ms, max "
                "%.1f ms\n",
                what, answerMs.size(), LinkFlood::Percentile(answerMs, 0.0),
                LinkFlood::Percentile(answerMs, 0.5), p99, slowest);
    const bool p99Met = BenchSupport::goal(!answerMs.empty() && p99 <= kP99GoalMs,
                                           "99th percentile of every answer <= 100 ms");
    const bool lateMet =
        BenchSupport::goal(!answerMs.empty() && slowest <= kLateMs, "no answer later than 1 s");
    return p99Met && lateMet;
}

} // namespace AnswerTimes
