#include "tests/support/RunFolders.h"

#include <sys/stat.h>

#include <cstdlib>

namespace LumoTest {

RunFolders::RunFolders()
{
    // Tests run as root give their folders, made in TMPDIR, to an ordinary
    // user, who must pass through this one to reach them and may keep
    // temporaries in TMPDIR as in /tmp.
    ::chmod(mFolder.Path().c_str(), 0711);
    const struct {
        const char* variable;
        const char* name;
        mode_t mode;
    } folders[] = {{"HOME", "home", 0700},
                   {"XDG_CONFIG_HOME", "config", 0700},
                   {"XDG_DATA_HOME", "data", 0700},
                   {"XDG_CACHE_HOME", "cache", 0700},
                   {"XDG_RUNTIME_DIR", "runtime", 0700},
                   {"TMPDIR", "tmp", 01777}};
    for (const auto& folder : folders) {
        const std::string path = mFolder / folder.name;
        if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), folder.mode) != 0)
            std::abort();
        ::setenv(folder.variable, path.c_str(), 1);
    }
    // The tests that need a display or a sound device set their own.
    for (const char* desktop : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SDL_VIDEODRIVER",
                                "SDL_AUDIODRIVER", "AUDIODEV", "ALSA_CONFIG_PATH"})
        ::unsetenv(desktop);
}

} // namespace LumoTest
