#pragma once

#include <string>

namespace AppTest {

// While held, the process's next opening of a file whose path ends as given
// waits before the file is opened for reading or writing, until let go: the
// process's own opens go through the test's stand-in, so that a test can act
// while another thread is at that point of its work.
void HoldOpening(const std::string& pathEnd);

// True once an opening has come to wait since it was held.
bool OpeningWaits();

void LetOpeningGo();

} // namespace AppTest
