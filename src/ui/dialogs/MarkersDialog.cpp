/*
 * Lets the user pick one of ten numbered markers. The buttons carry the marker number in the
 * dialog's result code, and choose() turns that code back into a number or -1.
 */
#include "ui/dialogs/MarkersDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/DialogRunner.h"

namespace qb::ui {

MarkersDialog::MarkersDialog(const QString& prompt, const std::array<bool, 10>& enabled, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("MARKERS"));
  setWindowTitle(prompt);
  auto* markers = new QHBoxLayout;
  const int width = fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16;
  for (int n = 0; n < 10; ++n) {
    auto* button = new QPushButton(QStringLiteral("&%1").arg(n), this);
    button->setObjectName(QStringLiteral("id%1").arg(kFirstButton + n));
    // Keeps Enter from picking a marker by way of an automatic default button.
    button->setAutoDefault(false);
    button->setFixedWidth(width);
    button->setEnabled(enabled[static_cast<size_t>(n)]);
    // The offset keeps marker 0 apart from Rejected, which is 0, and marker 1 apart from Accepted,
    // which is 1.
    connect(button, &QPushButton::clicked, this, [this, n] { done(kFirstButton + n); });
    markers->addWidget(button);
  }
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(markers);
  layout->addLayout(bottom);
  // The caption is the prompt: the dialog is wide enough to show it whole.
  setMinimumWidth(fontMetrics().horizontalAdvance(prompt) + 120);
}

// A result of 13 gives marker 3. Cancel gives 0 - 10 = -10, which fails the range test before the
// array is read, so the answer is -1.
int MarkersDialog::choose(const QString& prompt, const std::array<bool, 10>& enabled, QWidget* parent) {
  MarkersDialog dialog(prompt, enabled, parent);
  const int result = DialogRunner::run(&dialog);
  const int n = result - kFirstButton;
  return n >= 0 && n < 10 && enabled[static_cast<size_t>(n)] ? n : -1;
}

}  // namespace qb::ui
