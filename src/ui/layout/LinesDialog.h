#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "core/layout/LayoutEditor.h"

class QListWidget;

namespace qb::ui {

// LINES: the line types a report line may take, one entry per type with its name, the first one
// preselected; OK or a double click chooses. Controls: 101 the list, 1 OK, 2 Cancel.
class LinesDialog : public QDialog {
  Q_OBJECT
 public:
  LinesDialog(const QString& caption, const std::vector<qb::LineTypeChoice>& choices,
              QWidget* parent = nullptr);

  QListWidget* list() const { return m_list; }
  // The type of the highlighted entry; nothing when the list is empty.
  std::optional<int> chosenType() const;

 private:
  QListWidget* m_list = nullptr;
};

// Runs LINES through the DialogRunner: the chosen type, nothing on Cancel. Fits the editor's
// LineTypeChooser.
std::optional<int> chooseLineType(const std::string& caption, const std::vector<qb::LineTypeChoice>& choices,
                                  QWidget* parent);

}  // namespace qb::ui
