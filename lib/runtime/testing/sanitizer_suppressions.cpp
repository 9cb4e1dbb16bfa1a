// Linked into the test programs of everything that runs ONNX Runtime, llama.cpp or several PulseAudio
// connections on several threads (target tavro_runtime_testing): none of those libraries is built with the
// sanitizers.
//
// ONNX Runtime 1.30 keeps 14 bytes from creating an environment that it never frees, even when the environment is
// released; the program keeps its environment for the whole process anyway. The leak checker of sanitizer builds
// is told to ignore leaks inside the library itself, and still reports ours.
//
// The thread checker cannot see the synchronisation inside ONNX Runtime's thread pool, nor inside llama.cpp's CPU
// backend, whose workers run under libgomp (OpenMP), so it reports races between their workers. Reports whose
// stacks pass through those libraries are dropped; our own threads' races are still reported (the race probe
// beside this file checks that). PulseAudio recycles its packets through a lock-free free list shared by every
// connection in the process, whose atomics the checker cannot see either: two connections on two threads reusing
// a packet read as a race inside the library.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:libonnxruntime.so\n"
         "race:libllama.so\n"
         "race:libggml.so\n"
         "race:libggml-base.so\n"
         "race:libggml-cpu.so\n"
         "race:libgomp.so\n"
         "race:libpulsecommon\n";
}
