// Where a catalogue file lies while it downloads and once it is in place.
//
//   fs::path target = tavro::models::download_target(component, file, models_dir);
//   fs::path part = tavro::models::part_path(target);   // ".../encoder-model.onnx.part"
#pragma once

#include <filesystem>

#include "models/catalogue.h"

namespace tavro::models {

// download_target: where `file` of `component` is put: for an unpacked component the models folder itself
// (the archive is unpacked into the component's folder later), else the component's folder, joined with the
// file's name.
std::filesystem::path download_target(const Component& component, const ComponentFile& file,
                                      const std::filesystem::path& models_dir);

// part_path: `target` with ".part" appended to its whole file name, in the same folder.
std::filesystem::path part_path(const std::filesystem::path& target);

}  // namespace tavro::models
