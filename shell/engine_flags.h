#pragma once
// How the web engine runs: the Chromium flags and scene graph the program
// chooses, added to what the environment already asks for. Must run before
// the application object is made. The benchmark's bare web-engine window
// uses it too, so that it stays a true floor for the program.

namespace shell {

void append_chromium_flags();

}  // namespace shell
