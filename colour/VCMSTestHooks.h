// Test-only controls of the colour pipeline. Production code never calls
// these; they let tests reach failure paths that real memory rarely takes.
#pragma once

namespace vcms_internal {

// Lets the next `successes` allocations of VCMSAllocArray succeed and fails
// every one after them; a negative value turns the failures off again.
void FailAllocationsAfter(int successes);

// Makes the screening cores take their portable loops instead of the
// vectorised ones (which give the same bytes) while `plain` is true, so
// that tests and benchmarks can compare the two.
void UsePlainLoops(bool plain);
bool PlainLoops();

}  // namespace vcms_internal
