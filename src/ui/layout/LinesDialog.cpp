/*
 * Offers the line types in a FieldsDialog by passing each type's number and name as a field entry,
 * and returns the number picked.
 */
#include "ui/layout/LinesDialog.h"

#include <QFontDatabase>
#include <QListWidget>
#include <utility>

#include "ui/shell/DialogRunner.h"
#include "ui/window/FieldsDialog.h"

namespace qb::ui {

std::optional<int> chooseLineType(const std::string& caption, const std::vector<LineTypeChoice>& choices,
                                  QWidget* parent) {
  std::vector<std::pair<int, std::string>> entries;
  for (const LineTypeChoice& choice : choices) entries.emplace_back(choice.type, choice.name);
  FieldsDialog dialog(entries, QString::fromStdString(caption), parent);
  dialog.setObjectName(QStringLiteral("LINES"));
  dialog.list()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A chosen field of 0 counts as no choice even after OK, so a type numbered 0 is never returned.
  if (DialogRunner::run(&dialog) != QDialog::Accepted || dialog.chosenField() == 0) return std::nullopt;
  return dialog.chosenField();
}

}  // namespace qb::ui
