#pragma once

// Every test source sees this header first (the build puts it in front of each one). QtTest's
// own waits give up after 5 s: on a machine loaded at twice its cores a window takes that long
// to show, and a wait that gives up early is a failure where a longer wait would have passed.
// The ceilings here are safety nets: a wait still ends as soon as its condition holds.
#include <QtTest/qtestcase.h>

namespace TestWaits {

// The ceiling of a wait for something that normally takes well under a second.
constexpr int kCeilingMs = 30000;
// The ceiling of a wait for a step that normally takes seconds (a program starting, a media
// file decoded, an export).
constexpr int kLongCeilingMs = 120000;

} // namespace TestWaits

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWaits::kCeilingMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                      \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWaits::kCeilingMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                               \
    QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestWaits::kCeilingMs)
