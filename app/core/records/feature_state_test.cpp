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

}  // namespace
}  // namespace tavro::app::core
