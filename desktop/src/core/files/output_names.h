// The names the output folder tree falls back on when the job leaves them blank.
#pragma once

#include <string_view>

namespace kerfwise {

inline constexpr std::string_view kDefaultCustomer = "Customer";
inline constexpr std::string_view kDefaultJob = "Job";

}  // namespace kerfwise
