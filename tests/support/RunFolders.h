#pragma once

#include "tests/support/TempFolder.h"

namespace LumoTest {

// What a test program gives itself before any test runs: HOME, the XDG
// folders and TMPDIR name fresh folders of its own, all in one temporary
// folder removed with the object, and the variables that would lead to the
// developer's display, message bus or sound are cleared. A test that reads
// one it forgot to set then finds the same on every machine, and never the
// developer's own files or desktop.
class RunFolders {
public:
    RunFolders();

private:
    TempFolder mFolder;
};

} // namespace LumoTest
