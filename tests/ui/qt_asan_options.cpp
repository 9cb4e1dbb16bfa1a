// Linked into the test programs that host Qt (and its WebEngine) in their own process. In sanitizer builds:
// Qt WebEngine's Chromium frees some objects through a base type of another size, and Qt leaves allocations at
// exit; neither is the program's.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }
