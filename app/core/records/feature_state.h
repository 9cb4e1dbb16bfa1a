// FeatureStates: the state the features above the core keep for one App, held without the core knowing its
// types. Each feature defines its own record in its folder and reaches it through a small function there:
//
//   CameraState& camera_state(core::App& app) { return app.state().features.get<CameraState>(); }
//
// A record is made (default-constructed) on its first ask, so a test host that lists none still works; the
// program makes them all at start in a fixed order (AppParts::feature_states). A record keeps its address
// for the App's life, and the records go in the reverse order of their making.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tavro::app::core {

class FeatureStates {
 public:
  FeatureStates() = default;
  // ~FeatureStates: ends the records in place, the last made first, and only then frees them: the list stays
  // whole meanwhile, so that a record's thread, joined as its record ends (an App whose exit steps never ran),
  // may still look records up, as it could the state's members.
  ~FeatureStates() {
    for (;;) {
      void* object = nullptr;
      void (*end)(void*) = nullptr;
      {
        std::lock_guard lock(mutex_);
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
          if (made->ended) continue;
          made->ended = true;
          object = made->object;
          end = made->end;
          break;
        }
      }
      if (end == nullptr) break;
      end(object);
    }
    std::lock_guard lock(mutex_);
    for (const Made& made : made_) made.free(made.object);
  }
  FeatureStates(const FeatureStates&) = delete;
  FeatureStates& operator=(const FeatureStates&) = delete;

  // get: this App's T, made on the first ask. T's constructor must not ask for another record (the lock is
  // held while it runs, so that two first asks make one T).
  template <class T>
  T& get() {
    std::lock_guard lock(mutex_);
    for (const Made& made : made_)
      if (made.type == std::type_index(typeid(T))) return *static_cast<T*>(made.object);
    void* memory = ::operator new (sizeof(T), std::align_val_t{alignof(T)});
    T* made = nullptr;
    try {
      made = new (memory) T();
    } catch (...) {
      ::operator delete (memory, std::align_val_t{alignof(T)});
      throw;
    }
    made_.push_back({std::type_index(typeid(T)), made, [](void* object) { static_cast<T*>(object)->~T(); },
                     [](void* object) { ::operator delete (object, std::align_val_t{alignof(T)}); }});
    return *made;
  }

  // count: how many records have been made.
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return made_.size();
  }

 private:
  struct Made {
    std::type_index type;
    void* object;
    void (*end)(void*);   // runs the record's destructor in place
    void (*free)(void*);  // gives its memory back
    bool ended = false;
  };
  mutable std::mutex mutex_;
  std::vector<Made> made_;
};

}  // namespace tavro::app::core
