#include "ui/shell/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initQuillbaseResources() { Q_INIT_RESOURCE(quillbase); }

namespace qb::ui {

void ensureResources() {
  static const bool done = [] {
    initQuillbaseResources();
    return true;
  }();
  (void)done;
}

}  // namespace qb::ui
