#pragma once

namespace tsr2::app {

// Starts the windowed program: argv may name one passage file to open.
int RunGui(int argc, char** argv);

}  // namespace tsr2::app
