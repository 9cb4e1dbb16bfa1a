// A second start of the program, as the running instance sees it.
//
// With the single-instance guard in place (no TAVRO_CONFIG, no preview) a second start hands over only how many
// arguments it was given and ends; the running instance notes them and brings a window forward.
#pragma once

#include <cstdint>
#include <string>

namespace tavro::app::core {

class App;

// second_launch_window: the window a second start brings forward: "setup" while an install runs (or its slot
// cannot be read), the settings file could not be read or set-up is not done; else the live window (main_window) while
// an engine is alive; else "start".
std::string second_launch_window(App& app);

// second_launch: writes "second launch: ignored {n} argument(s)" to stderr when `argument_count` (the
// arguments after the program path) is at least 1, then opens second_launch_window on the task runtime; when
// that fails, writes "second launch: could not show {label}: {error}".
void second_launch(App& app, std::uint64_t argument_count);

}  // namespace tavro::app::core
