#pragma once
#include <string>
#include <string_view>

namespace gamefiles {

// An import-list entry may carry a tag in front of the name: "*tag* Name",
// "*tag*Name", "* Name" or "*Name". Gives the bare name (at most 255 chars).
std::string RemoveNameMarker(std::string_view entry);

}  // namespace gamefiles
