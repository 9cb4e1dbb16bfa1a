// Linked into the test programs of everything that runs ONNX Runtime (target tavro_runtime_testing).
//
// ONNX Runtime 1.30 keeps 14 bytes from creating an environment that it never frees, even when the environment is
// released; the program keeps its environment for the whole process anyway. The leak checker of sanitizer builds
// is told to ignore leaks inside the library itself, and still reports ours.
//
// The library is not built with ThreadSanitizer, so the checker cannot see the synchronisation of its own thread
// pool and reports races between its workers. Reports whose stacks pass through the library are dropped; our
// own threads' races are still reported.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "race:libonnxruntime.so\n"; }
