// The paths of a build tree's test helpers and fixtures, read when a test first asks for one. The generated
// "test_paths.h" names them (each TAVRO_... macro expands to a call of test_path), and their values are in
// test_paths/test_paths.txt at the build tree's root, one "NAME<tab>PATH" a line. Paths of the clone written into
// a header would make every file that includes it miss the compiler cache in another clone; the names alone are
// the same in every clone.
//
// The file is the one TAVRO_TEST_PATHS names, or else the first test_paths/test_paths.txt above the running
// program, which every test program and helper of the tree is. A name the file lacks, or no file, ends the process
// with a message that says which.
#pragma once

#include <string_view>

namespace tavro::base::testing {

// test_path: the path recorded for `name`, valid for the process's life.
const char* test_path(std::string_view name);

}  // namespace tavro::base::testing
