#pragma once

// The program's own style metrics (ids 1000 up) as plain numbers, for code that must not depend
// on widgets: the answers are the ones the program style gives, with or without a style
// installed.
namespace stylemetrics {

// True for the ids the program defines.
bool isProgramMetric(int id);
// The program's value for the id; 0 for an id it does not define.
int metric(int id);

} // namespace stylemetrics
