#pragma once

namespace qb::ui {

// Makes the compiled-in resources (help topics, icons) reachable. They live in the static
// library, so the program and the tests register them once before use; calling again is harmless.
void ensureResources();

}  // namespace qb::ui
