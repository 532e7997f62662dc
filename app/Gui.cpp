#include "app/Gui.h"

#include <cstdio>

namespace tsr2::app {

// The window arrives with its own work; until then point at the headless commands.
int RunGui(int, char**)
{
    std::fprintf(stderr, "tsr2: the main window is not part of this build yet; see 'tsr2 --help'.\n");
    return 2;
}

}  // namespace tsr2::app
