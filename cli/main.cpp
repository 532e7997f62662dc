// tsr2: with no argument or a passage file it opens the main window; with a
// subcommand it works headless (see `tsr2 --help`).
#include "app/Gui.h"
#include "cli/Command.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string first = argv[1];
        if (first.rfind("-", 0) == 0 || first == "help" || tsr2::cli::Commands().count(first))
            return tsr2::cli::RunCommandLine(argc, argv);
    }
    return tsr2::app::RunGui(argc, argv);
}
