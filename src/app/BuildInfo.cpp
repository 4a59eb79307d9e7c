/*
 * Holds the version string in one place for its callers.
 */
#include "app/BuildInfo.hpp"

const char* novarenVersion() { return "0.1.0"; }
