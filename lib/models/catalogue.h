// The model catalogue's records: every downloadable component (models and tool programs), its files, and what
// each is for. The program carries one catalogue, "models.json", read once by `manifest()` ("models/manifest.h");
// these records are read-only after that and are shared by every thread without a lock.
//
//   const tavro::models::Manifest& catalogue = tavro::models::manifest();
//   for (const tavro::models::Component& component : catalogue.components) {
//     if (component.role == tavro::models::Role::Voice) show(component.name, component.language.value_or(""));
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::models {

// Role: what a component is for. In JSON each value is its kebab-case word (role_name); no other word reads.
enum class Role {
  Endpoint,            // "endpoint": the end-of-turn model
  Recognizer,          // "recognizer": a main speech recognizer model set
  RecognizerFallback,  // "recognizer-fallback": the fallback recognizer model set
  RecognizerCpu,       // "recognizer-cpu": int8 files of a recognizer, beside its full model
  RecognizerNemotron,  // "recognizer-nemotron": the streaming Korean model of the speech server
  RecognizerRuntime,   // "recognizer-runtime": the speech server program, one archive per build
  Translator,          // "translator": the translation language model
  Speaker,             // "speaker": the speaker-embedding model
  Server,              // "server": a llama.cpp server build
  VoiceModel,          // "voice-model": the neural voice model
  Voice,               // "voice": one language's voice pack
  OwnVoice,            // "own-voice": the model set that speaks in the user's own voice
};

// role_name: the JSON word of `role` ("voice-model").
std::string_view role_name(Role role);

// role_from_name: the role whose JSON word is exactly `name`; nullopt for any other text ("Speaker",
// "speakers").
std::optional<Role> role_from_name(std::string_view name);

// ComponentFile: one file of a component.
struct ComponentFile {
  // The file's name in the component's folder; for an unpacked component the archive's name, downloaded into
  // the models folder itself and unpacked into the component's folder.
  std::string name;
  std::uint64_t size = 0;            // exact bytes as published; 0 when this build does not know the size
  std::string sha256;                // 64 lower-case hex digits; all zeros when this build does not know the digest
  std::string url;                   // the public download address
  std::optional<std::string> store;  // the file's path in the model store, used when a store is in force
  // For an archive inside a component that is not unpacked as a whole: the file it yields, relative to the
  // component's folder. The archive counts as present when that file exists.
  std::optional<std::string> unpacks_to;

  friend bool operator==(const ComponentFile&, const ComponentFile&) = default;
};

// Component: one downloadable unit.
struct Component {
  std::string id;  // unique, kebab-case
  Role role = Role::Endpoint;
  bool optional = false;  // an optional part of the set-up
  bool phone = false;     // a small variant for phones: the desktop's lookups by role pass over it
  // The component's folder relative to the models folder; may hold "/" ("a/cpu"); "" is the models folder.
  // Several components may share one folder.
  std::string dir;
  std::optional<std::string> build;       // "cpu", "cuda", "cuda12", "cuda13", "vulkan", "metal"
  std::optional<std::string> platform;    // "windows-x86_64", "macos-aarch64", "linux-x86_64"; none: any
  std::optional<std::string> language;    // a voice pack's language code
  std::optional<std::string> executable;  // the program's file name inside an unpacked component
  bool unpack = false;                    // the files are archives unpacked into the folder
  std::string name;                       // display name
  std::string license;
  std::string license_url;
  std::string credit;
  std::vector<ComponentFile> files;  // at least one, in catalogue order

  friend bool operator==(const Component&, const Component&) = default;
};

// Manifest: the catalogue. Order matters: every lookup answers the first match.
struct Manifest {
  std::vector<Component> components;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

}  // namespace tavro::models
