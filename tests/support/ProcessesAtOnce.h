#pragma once

#include <functional>
#include <vector>

// Work run in several processes at once (fork), as several programs run it at the same time:
// every process begins its work when all of them are there.
namespace ProcessesAtOnce {

// For each process, numbered from 0, whether its work gave true (false too when it did not end
// normally).
std::vector<bool> Run(int processes, const std::function<bool(int process)>& work);

} // namespace ProcessesAtOnce
