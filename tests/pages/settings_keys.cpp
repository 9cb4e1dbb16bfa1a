// Prints the keys of the settings record, one a line in stored order, for the pages' tests to hold the settings
// window's catalogue against.
#include <iostream>

#include "settings/record.h"

int main() {
  for (const auto key : tavro::app::settings::settings_keys()) std::cout << key << '\n';
  return 0;
}
