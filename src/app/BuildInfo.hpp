#pragma once
// Version of the library, shown by the desktop runner and logged at start.
const char* novarenVersion();
