#pragma once
// The schema's versioned steps, one list per backend, made at build time from the files in
// server/schema/<backend>/ ("NNN-what.sql", applied in order; never edit a shipped step, add a
// new one). Both lists have the same versions, so a database of either kind says what it holds
// by one number.

#include "Database.hpp"

#include <span>

namespace srv::schema {

inline constexpr int kNewestVersion = 2;

std::span<const SchemaStep> sqlite();
std::span<const SchemaStep> postgres();

} // namespace srv::schema
