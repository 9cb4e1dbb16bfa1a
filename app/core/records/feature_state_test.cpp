#include "core/records/feature_state.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

// Each record notes its end in a shared list, so that the order of the ends shows.
std::vector<std::string>* ends = nullptr;

struct First {
  int value = 0;
  ~First() { ends->push_back("first"); }
};
struct Second {
  std::string value;
  ~Second() { ends->push_back("second"); }
};
struct Third {
  ~Third() { ends->push_back("third"); }
};

TEST(FeatureStates, OneRecordPerTypeKeepsItsAddressAndTheLastMadeGoesFirst) {
  std::vector<std::string> seen;
  ends = &seen;
  {
    FeatureStates states;
    First& first = states.get<First>();
    first.value = 7;
    states.get<Third>();
    Second& second = states.get<Second>();
    second.value = "kept";
    EXPECT_EQ(&states.get<First>(), &first);
    EXPECT_EQ(states.get<First>().value, 7);
    EXPECT_EQ(states.get<Second>().value, "kept");
    EXPECT_EQ(states.count(), 3u);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "third", "first"}));
  ends = nullptr;
}

TEST(FeatureStates, FirstAsksAtOnceMakeOneRecord) {
  struct Counted {
    int value = 0;
  };
  FeatureStates states;
  std::vector<Counted*> got(8, nullptr);
  {
    std::vector<std::jthread> askers;
    for (std::size_t i = 0; i < got.size(); ++i)
      askers.emplace_back([&states, &got, i] { got[i] = &states.get<Counted>(); });
  }
  for (Counted* one : got) EXPECT_EQ(one, got.front());
  EXPECT_EQ(states.count(), 1u);
}

// A record whose thread ends with it, as a server's does in an App whose exit steps never ran: the thread still
// finds the records, its own among them, while the records end, and nothing new is made.
FeatureStates* joined_states = nullptr;
struct Joining {
  ~Joining() {
    std::jthread([this] {
      looked_up_self = &joined_states->get<Joining>() == this;
      looked_up_first = joined_states->get<First>().value;
    }).join();
    ends->push_back(looked_up_self && looked_up_first == 3 ? "joined, found" : "joined, lost");
  }
  bool looked_up_self = false;
  int looked_up_first = 0;
};

TEST(FeatureStates, ARecordsThreadEndingWithItStillFindsTheRecords) {
  std::vector<std::string> seen;
  ends = &seen;
  {
    FeatureStates states;
    joined_states = &states;
    states.get<First>().value = 3;
    states.get<Joining>();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"joined, found", "first"}));
  joined_states = nullptr;
  ends = nullptr;
}

}  // namespace
}  // namespace tavro::app::core
