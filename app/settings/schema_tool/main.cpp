// tavro_settings_schema OUT: writes the settings schema (settings/schema.h) to the file OUT, for the page
// assets. Exit status 1 with a message when the file cannot be written.
#include <cstdio>
#include <fstream>
#include <string>

#include "settings/schema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tavro_settings_schema OUT\n", stderr);
    return 2;
  }
  const std::string text = tavro::app::settings::settings_schema_text();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavro_settings_schema: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
