#include "gamefiles/namemarker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RemoveNameMarker, Table) {
  const struct {
    const char* entry;
    const char* name;
  } cases[] = {
      {"Soandso", "Soandso"},
      {" *Soandso", " *Soandso"},  // a marker only at the very start
      {"*GM* Soandso", "Soandso"},
      {"*GM*Soandso", "Soandso"},
      {"* GM * Soandso", "Soandso"},  // as the info dialog shows a GM
      {"* Soandso", "Soandso"},
      {"*Soandso", "Soandso"},
      {"*a* b* c", "b* c"},    // only the first closing "*" counts
      {"*x*y* z", "y* z"},     // "* " further on does not make a blank go
      {"*GM*  Soandso", " Soandso"},  // one blank is dropped, not more
      {"*", ""},
      {"**", ""},
      {"* x*", ""},
      {"* ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gamefiles::RemoveNameMarker(c.entry), c.name) << c.entry;
  }
}

TEST(RemoveNameMarker, TaggedNamesAreCutAt255Characters) {
  const std::string name(300, 'n');
  EXPECT_EQ(gamefiles::RemoveNameMarker("*GM* " + name), name.substr(0, 255));
  EXPECT_EQ(gamefiles::RemoveNameMarker(name), name);  // untagged: whole
}

}  // namespace
