// FeatureStates: the state the features above the core keep for one App, held without the core knowing its
// types. Each feature defines its own record in its folder and reaches it through a small function there:
//
//   CameraState& camera_state(core::App& app) { return app.state().features.get<CameraState>(); }
//
// A record is made (default-constructed) on its first ask, so a test host that lists none still works; the
// program makes them all at start in a fixed order (AppParts::feature_states). A record keeps its address
// for the App's life, and the records go in the reverse order of their making.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tavro::app::core {

class FeatureStates {
 public:
  FeatureStates() = default;
  // ~FeatureStates: drops the records, the last made first.
  ~FeatureStates() {
    while (!made_.empty()) made_.pop_back();
  }
  FeatureStates(const FeatureStates&) = delete;
  FeatureStates& operator=(const FeatureStates&) = delete;

  // get: this App's T, made on the first ask. T's constructor must not ask for another record (the lock is
  // held while it runs, so that two first asks make one T).
  template <class T>
  T& get() {
    std::lock_guard lock(mutex_);
    for (const Made& made : made_)
      if (made.type == std::type_index(typeid(T))) return *static_cast<T*>(made.object.get());
    made_.push_back(
        {std::type_index(typeid(T)), Object(new T(), [](void* object) { delete static_cast<T*>(object); })});
    return *static_cast<T*>(made_.back().object.get());
  }

  // count: how many records have been made.
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return made_.size();
  }

 private:
  using Object = std::unique_ptr<void, void (*)(void*)>;
  struct Made {
    std::type_index type;
    Object object;
  };
  mutable std::mutex mutex_;
  std::vector<Made> made_;
};

}  // namespace tavro::app::core
