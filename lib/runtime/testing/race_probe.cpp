// A deliberate race between two of our own threads, linked with the foreign-library suppressions: the thread
// checker must still report it, or the suppressions hide more than the libraries they name.
#include <cstdio>
#include <thread>

namespace {
int shared_count = 0;  // written by both threads without a lock, on purpose
}

int main() {
  std::thread other([] { ++shared_count; });
  ++shared_count;
  other.join();
  std::printf("count %d\n", shared_count);
  return 0;
}
