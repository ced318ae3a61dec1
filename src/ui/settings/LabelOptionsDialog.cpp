/*
 * Edits a label options record in its encoded byte form: the constructor encodes it into m_bytes,
 * the controls write into those bytes, and options() decodes them again. The check box writes at
 * once, while a number box writes when it loses the focus or when accept() commits them all. The
 * caller's own record is not touched, so Cancel has nothing to undo.
 */
#include "ui/settings/LabelOptionsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/settings/NumberBoxes.h"

namespace qb::ui {
namespace {

// The texts of the number boxes, in the order of labelOptionBoxes().
constexpr const char* kBoxTexts[] = {
    "&Left Margin - Spaces before First Label:  (0-9)",
    "&Top Margin - Lines before First Label:  (0-9)",
    "Labels &across Page:  (1-9)",
    "Lines Printed per &Page:  (1-255)",
    "Label &Width:  (1-255)",
    "&Spaces after Each Label:  (0-9)",
    "Label &Height:  (1-200)",
    "L&ines after Each Label:  (0-9)",
};

}  // namespace

LabelOptionsDialog::LabelOptionsDialog(const qb::LabelOptions& options, const QString& caption,
                                       QWidget* parent)
    : QDialog(parent), m_bytes(qb::encodeLabelOptions(options)) {
  setObjectName(QStringLiteral("LBLOPT"));
  setWindowTitle(caption);

  auto* grid = new QGridLayout;
  // The boxes keep a pointer into m_bytes, which is why the record is encoded before the
  // constructor body runs. Box descriptions and kBoxTexts are read with one index, so the two
  // lists must match in order and length.
  m_boxes = new NumberBoxes(m_bytes.data(), this);
  const auto& boxes = qb::labelOptionBoxes();
  for (size_t i = 0; i < boxes.size(); ++i)
    m_boxes->add(boxes[i], QString::fromLatin1(kBoxTexts[i]), grid, static_cast<int>(i), this);

  m_skipBlank = new QCheckBox(QStringLiteral("Skip Lines with &Blank Fields"), this);
  m_skipBlank->setObjectName(QStringLiteral("id117"));
  // Byte 8 holds this flag: a nonzero value shows as checked, and a toggle stores exactly 1 or 0.
  // The first state is set before the connection is made, so opening the dialog does not rewrite
  // the byte.
  m_skipBlank->setChecked(m_bytes[8] != 0);
  connect(m_skipBlank, &QCheckBox::toggled, this, [this](bool on) { m_bytes[8] = on ? 1 : 0; });
  grid->addWidget(m_skipBlank, static_cast<int>(boxes.size()), 0, 1, 2);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  auto* help = new QPushButton(QStringLiteral("&Help..."), this);
  help->setObjectName(QStringLiteral("id1000"));
  connect(ok, &QPushButton::clicked, this, &LabelOptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &LabelOptionsDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

qb::LabelOptions LabelOptionsDialog::options() const { return qb::decodeLabelOptions(m_bytes.data()); }

void LabelOptionsDialog::accept() {
  m_boxes->commitAll();
  QDialog::accept();
}

}  // namespace qb::ui
