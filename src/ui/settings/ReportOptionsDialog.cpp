/*
 * Edits a copy of a report options record kept in two parts: margins, width and lines as encoded
 * bytes behind the number boxes, and the group fields in m_groups, one field number per level.
 * Selecting a level fills the field list with the choices for it, and a field chosen there is
 * written to that level and its name shown beside the number. Insert, Delete and Clear hand a
 * whole new set of levels to changeLevels(). On OK the boxes are committed and the levels packed,
 * and options() joins the two parts.
 */
#include "ui/settings/ReportOptionsDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/settings/NumberBoxes.h"
#include "ui/settings/SectionHeights.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// The texts of the number boxes, in the order of reportOptionBoxes().
constexpr const char* kBoxTexts[] = {
    "&Left Margin:  (0-99)",
    "&Top Margin:  (0-99)",
    "Report &Width:  (1-255)",
    "Lines Printed per &Page:  (1-255)",
};

QPushButton* button(const QString& text, int id, QWidget* owner) {
  auto* b = new QPushButton(text, owner);
  b->setObjectName(QStringLiteral("id%1").arg(id));
  return b;
}

}  // namespace

ReportOptionsDialog::ReportOptionsDialog(const qb::ReportOptions& options, Purpose purpose,
                                         std::vector<qb::GroupFieldCandidate> fields, QWidget* parent)
    : QDialog(parent),
      m_bytes(qb::encodeReportOptions(options)),
      m_groups(options.groupFields),
      m_fields(std::move(fields)) {
  setObjectName(QStringLiteral("RPTOPT"));
  setWindowTitle(purpose == Purpose::Defaults ? QStringLiteral("Report Defaults")
                                              : QStringLiteral("Report Options"));

  QWidget* boxes = buildBoxSection();
  QWidget* groups = buildGroupSection();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(boxes);
  layout->addWidget(groups);
  // The 2 : 1 split makes the full height a multiple of 3, so two thirds of it is exactly the
  // upper section. With height hints of 150 and 90 the unit is max(75, 90) = 90, the sections get
  // 180 and 90, and the folded dialog is 270 x 2 / 3 = 180 high.
  m_fullHeight = splitSectionHeights(boxes, groups, 2, 1);
  // The width is measured before the group section can be hidden, since a hidden widget no longer
  // counts in the layout's size hint.
  const int width = sizeHint().width();

  if (purpose == Purpose::Defaults) {
    // Defaults belong to no Database: the group section is hidden and the dialog keeps the
    // upper two thirds of its height.
    groups->hide();
    setFixedSize(width, m_fullHeight * 2 / 3);
  } else {
    setFixedSize(width, m_fullHeight);
    // Only a design fills the group section. For the defaults m_groups stays as it was passed in
    // until accept() packs it.
    selectLevel(1);
  }
}

QWidget* ReportOptionsDialog::buildBoxSection() {
  auto* section = new QWidget(this);
  auto* grid = new QGridLayout;
  m_boxes = new NumberBoxes(m_bytes.data(), this);
  const auto& boxes = qb::reportOptionBoxes();
  for (size_t i = 0; i < boxes.size(); ++i)
    m_boxes->add(boxes[i], QString::fromLatin1(kBoxTexts[i]), grid, static_cast<int>(i), section);

  m_ok = button(QStringLiteral("OK"), 1, section);
  m_ok->setDefault(true);
  QPushButton* cancel = button(QStringLiteral("Cancel"), 2, section);
  QPushButton* help = button(QStringLiteral("&Help..."), 1000, section);
  connect(m_ok, &QPushButton::clicked, this, &ReportOptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ReportOptionsDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(section);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  return section;
}

QWidget* ReportOptionsDialog::buildGroupSection() {
  auto* section = new QWidget(this);

  m_levels = new QListWidget(section);
  m_levels->setObjectName(QStringLiteral("id110"));
  for (int level = 1; level <= qb::kGroupLevels; ++level) m_levels->addItem(QString::number(level));
  // A row can be measured only once the list has items. The same height is given to the level
  // texts and used for the field list, so that the texts keep step with the level numbers.
  const int row = m_levels->sizeHintForRow(0);
  m_levels->setFixedSize(m_levels->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16,
                         row * qb::kGroupLevels + 2 * m_levels->frameWidth());
  m_levels->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* levelsLabel = new QLabel(QStringLiteral("&Group Fields:"), section);
  levelsLabel->setObjectName(QStringLiteral("id109"));
  levelsLabel->setBuddy(m_levels);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  for (int i = 0; i < qb::kGroupLevels; ++i) {
    m_levelTexts[i] = new QLabel(section);
    m_levelTexts[i]->setObjectName(QStringLiteral("id%1").arg(111 + i));
    m_levelTexts[i]->setFixedHeight(row);
    m_levelTexts[i]->setMinimumWidth(m_levelTexts[i]->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 11);
    texts->addWidget(m_levelTexts[i]);
  }
  texts->addStretch();

  m_fieldList = new QListWidget(section);
  m_fieldList->setObjectName(QStringLiteral("id116"));
  m_fieldList->setFixedHeight(row * qb::kGroupLevels + 2 * m_fieldList->frameWidth());
  m_fieldList->installEventFilter(this);
  auto* fieldsLabel = new QLabel(QStringLiteral("&Fields:"), section);
  fieldsLabel->setObjectName(QStringLiteral("id115"));
  fieldsLabel->setBuddy(m_fieldList);

  QPushButton* insert = button(QStringLiteral("&Insert"), 322, section);
  QPushButton* remove = button(QStringLiteral("&Delete"), 323, section);
  QPushButton* clear = button(QStringLiteral("&Clear"), 324, section);
  connect(insert, &QPushButton::clicked, this,
          [this] { changeLevels(qb::insertGroupLevel(m_groups, m_level)); });
  connect(remove, &QPushButton::clicked, this,
          [this] { changeLevels(qb::deleteGroupLevel(m_groups, m_level)); });
  connect(clear, &QPushButton::clicked, this, [this] { changeLevels(qb::GroupFields{}); });

  // Rows count from 0 and levels from 1, so row 2 selects level 3. A row of -1 means that no row
  // is current and is ignored.
  connect(m_levels, &QListWidget::currentRowChanged, this, [this](int current) {
    if (current >= 0) selectLevel(current + 1);
  });
  // Both signals are needed: clicking the row that is already current does not change the row, and
  // moving with the arrow keys gives no click.
  connect(m_fieldList, &QListWidget::itemClicked, this, [this] { takeChosenField(); });
  connect(m_fieldList, &QListWidget::currentRowChanged, this, [this] { takeChosenField(); });

  auto* grid = new QGridLayout(section);
  grid->addWidget(levelsLabel, 0, 0, 1, 2);
  grid->addWidget(m_levels, 1, 0, Qt::AlignTop);
  grid->addLayout(texts, 1, 1);
  grid->addWidget(fieldsLabel, 0, 2);
  grid->addWidget(m_fieldList, 1, 2, Qt::AlignTop);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(insert);
  buttons->addWidget(remove);
  buttons->addWidget(clear);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 3);
  return section;
}

qb::ReportOptions ReportOptionsDialog::options() const {
  qb::ReportOptions options = qb::decodeReportOptions(m_bytes.data());
  // The edited levels are kept only in m_groups and are not written to m_bytes, so they replace
  // whatever the decoding gave.
  options.groupFields = m_groups;
  return options;
}

void ReportOptionsDialog::accept() {
  m_boxes->commitAll();
  // Packing waits for OK because a level can be chosen freely while editing, which may leave an
  // empty level before a filled one.
  m_groups = qb::packGroupLevels(m_groups);
  QDialog::accept();
}

bool ReportOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Moving into the list with the keyboard need not change its current row, so neither list signal
  // would fire; the row already marked is taken here instead.
  if (watched == m_fieldList && event->type() == QEvent::FocusIn) takeChosenField();
  return QDialog::eventFilter(watched, event);
}

void ReportOptionsDialog::selectLevel(int level) {
  m_level = level;
  if (m_levels->currentRow() != level - 1) {
    // Without the blocker, setting the row would emit currentRowChanged and call selectLevel() a
    // second time. When the call came from the list itself, the row already matches and this step
    // is skipped.
    const QSignalBlocker block(m_levels);
    m_levels->setCurrentRow(level - 1);
  }
  showLevelTexts();
  fillFieldList();
}

void ReportOptionsDialog::fillFieldList() {
  // Clearing and refilling would otherwise emit currentRowChanged and let takeChosenField() write
  // to m_groups while the list is only partly built. m_choices is replaced together with the rows,
  // so a row number is also an index into it.
  const QSignalBlocker block(m_fieldList);
  m_choices = qb::groupFieldChoices(m_fields, m_groups, m_level);
  m_fieldList->clear();
  for (const qb::GroupFieldChoice& choice : m_choices) {
    m_fieldList->addItem(fromStoredText(choice.name));
    // The field this level holds now is marked; when it is not among the choices, no row becomes
    // current.
    if (choice.fieldNumber == m_groups[m_level - 1]) m_fieldList->setCurrentRow(m_fieldList->count() - 1);
  }
}

void ReportOptionsDialog::takeChosenField() {
  const int row = m_fieldList->currentRow();
  // A row can be current without being selected, as when the view makes its first row current on
  // gaining the focus. Only a selected row counts as a choice, so merely entering the list does
  // not fill an empty level.
  if (row < 0 || row >= static_cast<int>(m_choices.size()) || !m_fieldList->item(row)->isSelected()) return;
  m_groups[m_level - 1] = m_choices[row].fieldNumber;
  showLevelTexts();
}

void ReportOptionsDialog::showLevelTexts() {
  for (int i = 0; i < qb::kGroupLevels; ++i) {
    const uint8_t field = m_groups[i];
    QString name;
    // Field numbers start at 1, so 0 or a number past the last field leaves the text blank. The
    // names are looked up with no levels in use, so that a field already taken by a level is still
    // found.
    if (field >= 1 && field <= m_fields.size())
      for (const qb::GroupFieldChoice& c : qb::groupFieldChoices(m_fields, {}, 1))
        if (c.fieldNumber == field) name = fromStoredText(c.name);
    m_levelTexts[i]->setText(name);
  }
}

void ReportOptionsDialog::changeLevels(const qb::GroupFields& groups) {
  m_groups = groups;
  showLevelTexts();
  // The field list follows the levels, so that a field can never be offered at two levels.
  fillFieldList();
  // A clicked push button in a dialog can become its default button through auto-default; this
  // makes OK the default again.
  m_ok->setDefault(true);
}

}  // namespace qb::ui
