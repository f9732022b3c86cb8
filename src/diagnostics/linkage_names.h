// The routine's own name read straight from a C++ linkage (mangled) name,
// without demangling it whole: no allocation, so that a report made inside a
// signal handler can name routines too.
#pragma once

#include <string_view>

namespace diagnostics {

// The last unqualified name of the routine a linkage name encodes
// ("_ZN3run14run_assignmentEv" gives "run_assignment"; a constructor gives its
// class, an operator its spelling such as "operator()"). A name that is not a
// linkage name, or that cannot be read, comes back unchanged.
std::string_view routine_name_from_linkage_name(std::string_view linkage_name);

}  // namespace diagnostics
