/*
 * Edits a copy of the program settings and saves it to the config file on OK; Cancel drops the
 * copy without saving. The date and check box options change m_settings as they are toggled, the
 * two defaults dialogs replace their part of it when accepted, and the code fields are read back
 * only in accept(), just before the save. The code section is built and filled at the start but
 * stays hidden until expand() unfolds it, so OK stores the code lists from its fields even when
 * they were never shown.
 */
#include "ui/settings/SetupDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

#include "core/platform/Cp437.h"
#include "ui/settings/LabelOptionsDialog.h"
#include "ui/settings/ReportOptionsDialog.h"
#include "ui/settings/SectionHeights.h"
#include "ui/shell/ConfigWriteMessage.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// Code fields take stored-text characters only and turn capitals into small letters, so the
// lists hold codes the way they are compared (letter case is ignored when a code is typed).
class CodeTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar& c : input) {
      // The text is changed in place and the line edit takes it over, so typing "B" (66) leaves
      // "b" (66 + 32 = 98).
      if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    }
    // Going by code points checks a character outside the 16-bit range once as a whole, not as two
    // surrogates. One character without a CP437 code makes the line edit refuse the change.
    for (char32_t c : input.toUcs4())
      if (!qb::unicodeToCp437(c)) return Invalid;
    return Acceptable;
  }
};

QPushButton* button(const QString& text, int id, QWidget* owner) {
  auto* b = new QPushButton(text, owner);
  b->setObjectName(QStringLiteral("id%1").arg(id));
  return b;
}

// The code fields by list, with their control numbers and names.
struct CodeField {
  qb::CodeList list;
  int id;
  const char* label;
};
// The order here is also the order of the rows and of m_codeEdits: buildCodeSection() and accept()
// use the same index for both, so an entry and its edit belong to the same list.
constexpr CodeField kCodeFields[qb::kCodeListCount] = {
    {qb::CodeList::View, 111, "View:"},
    {qb::CodeList::Edit, 113, "Edit:"},
    {qb::CodeList::Design, 115, "Design:"},
    {qb::CodeList::Security, 117, "Security:"},
};

}  // namespace

SetupDialog::SetupDialog(qb::ConfigFile& config, qb::AccessLevel level, QWidget* parent)
    : QDialog(parent), m_config(config), m_settings(config.loadForSetupDialog()) {
  setObjectName(QStringLiteral("SETUP"));
  setWindowTitle(QStringLiteral("Quillbase Setup"));

  QWidget* options = buildOptionSection();
  m_codeSection = buildCodeSection();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(options);
  layout->addWidget(m_codeSection);
  // Equal parts make the full height even, so half of it is exactly the option section. With
  // height hints of 130 and 110 both sections get 130, the full height is 260 and the folded
  // dialog is 130 high.
  m_fullHeight = splitSectionHeights(options, m_codeSection, 1, 1);

  // Folded to the upper half until the codes are asked for.
  m_codeSection->hide();
  for (QLineEdit* edit : m_codeEdits) edit->hide();
  setFixedSize(sizeHint().width(), m_fullHeight / 2);
  // expand() is reached through this button, so a level that may not manage the codes keeps the
  // folded dialog.
  m_securityCodes->setVisible(qb::canManageSecurityCodes(level));
  (m_settings.usDates ? m_usDates : m_internationalDates)->setFocus();
}

QWidget* SetupDialog::buildOptionSection() {
  auto* section = new QWidget(this);

  auto* dates = new QGroupBox(QStringLiteral("Date Format"), section);
  m_usDates = new QRadioButton(QStringLiteral("&U.S.A. (mm-dd-yy)"), dates);
  m_usDates->setObjectName(QStringLiteral("id102"));
  m_internationalDates = new QRadioButton(QStringLiteral("&International (dd.mm.yy)"), dates);
  m_internationalDates->setObjectName(QStringLiteral("id103"));
  (m_settings.usDates ? m_usDates : m_internationalDates)->setChecked(true);
  // One connection covers both choices: the radio buttons exclude each other, so picking
  // International switches U.S.A. off and stores false.
  connect(m_usDates, &QRadioButton::toggled, this, [this](bool on) { m_settings.usDates = on; });
  auto* datesLayout = new QVBoxLayout(dates);
  datesLayout->addWidget(m_usDates);
  datesLayout->addWidget(m_internationalDates);

  auto* keep = new QCheckBox(QStringLiteral("&Keep file status when exiting"), section);
  keep->setObjectName(QStringLiteral("id104"));
  keep->setChecked(m_settings.keepFileStatus);
  connect(keep, &QCheckBox::toggled, this, [this](bool on) { m_settings.keepFileStatus = on; });
  auto* follow = new QCheckBox(QStringLiteral("&Follow links"), section);
  follow->setObjectName(QStringLiteral("id105"));
  follow->setChecked(m_settings.followLinksOption);
  connect(follow, &QCheckBox::toggled, this, [this](bool on) { m_settings.followLinksOption = on; });

  auto* left = new QVBoxLayout;
  left->addWidget(dates);
  left->addWidget(keep);
  left->addWidget(follow);
  left->addStretch();

  m_ok = button(QStringLiteral("OK"), 1, section);
  m_ok->setDefault(true);
  QPushButton* cancel = button(QStringLiteral("Cancel"), 2, section);
  QPushButton* help = button(QStringLiteral("&Help..."), 1000, section);
  QPushButton* labels = button(QStringLiteral("&Label Defaults..."), 106, section);
  QPushButton* reports = button(QStringLiteral("&Report Defaults..."), 107, section);
  m_securityCodes = button(QStringLiteral("&Security Codes >>"), 108, section);
  connect(m_ok, &QPushButton::clicked, this, &SetupDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &SetupDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
  connect(labels, &QPushButton::clicked, this, &SetupDialog::editLabelDefaults);
  connect(reports, &QPushButton::clicked, this, &SetupDialog::editReportDefaults);
  connect(m_securityCodes, &QPushButton::clicked, this, &SetupDialog::expand);

  auto* right = new QVBoxLayout;
  right->addWidget(m_ok);
  right->addWidget(cancel);
  right->addWidget(help);
  right->addSpacing(8);
  right->addWidget(labels);
  right->addWidget(reports);
  right->addWidget(m_securityCodes);
  right->addStretch();

  auto* layout = new QHBoxLayout(section);
  layout->addLayout(left, 1);
  layout->addSpacing(12);
  layout->addLayout(right);
  return section;
}

QWidget* SetupDialog::buildCodeSection() {
  auto* section = new QWidget(this);
  auto* line = new QFrame(section);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* heading = new QLabel(QStringLiteral("SECURITY  CODES:"), section);

  auto* grid = new QGridLayout;
  for (int i = 0; i < qb::kCodeListCount; ++i) {
    const CodeField& field = kCodeFields[i];
    auto* edit = new QLineEdit(section);
    edit->setObjectName(QStringLiteral("id%1").arg(field.id));
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
    edit->setMaxLength(qb::kCodeListMaxLength);
    edit->setValidator(new CodeTextValidator(edit));
    // The stored text goes in after the validator is set but before the event filter and the
    // textChanged connection, so filling the fields does not clear the clipboard each time the
    // dialog opens.
    edit->setText(fromStoredText(m_settings.codeListText(field.list)));
    edit->installEventFilter(this);
    // Nothing typed here may be left on, or come from, the clipboard.
    connect(edit, &QLineEdit::textChanged, this, [] { QApplication::clipboard()->clear(); });
    auto* label = new QLabel(QString::fromLatin1(field.label), section);
    label->setBuddy(edit);
    grid->addWidget(label, i, 0);
    grid->addWidget(edit, i, 1);
    m_codeEdits[i] = edit;
  }

  auto* layout = new QVBoxLayout(section);
  layout->addWidget(line);
  layout->addWidget(heading);
  layout->addLayout(grid);
  layout->addStretch();
  return section;
}

bool SetupDialog::eventFilter(QObject* watched, QEvent* event) {
  // textChanged does not fire when text is merely copied, so the clipboard is also cleared
  // whenever a code field gains or loses the focus.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
    for (QLineEdit* edit : m_codeEdits)
      if (edit == watched) QApplication::clipboard()->clear();
  return QDialog::eventFilter(watched, event);
}

void SetupDialog::editLabelDefaults() {
  LabelOptionsDialog dialog(m_settings.labelDefaults, QStringLiteral("Label Defaults"), this);
  // Help pressed in the inner dialog goes out as this dialog's own signal with the inner topic,
  // here 13.
  connect(&dialog, &LabelOptionsDialog::helpRequested, this, &SetupDialog::helpRequested);
  // Accepted changes only the working copy; the new defaults reach the config file when this
  // dialog is itself closed with OK.
  if (DialogRunner::run(&dialog) == QDialog::Accepted) m_settings.labelDefaults = dialog.options();
  afterDefaults();
}

void SetupDialog::editReportDefaults() {
  // With no fields and the Defaults purpose the group section stays hidden, so the group fields
  // cannot be edited here; they come back packed.
  ReportOptionsDialog dialog(m_settings.reportDefaults, ReportOptionsDialog::Purpose::Defaults, {}, this);
  connect(&dialog, &ReportOptionsDialog::helpRequested, this, &SetupDialog::helpRequested);
  if (DialogRunner::run(&dialog) == QDialog::Accepted) m_settings.reportDefaults = dialog.options();
  afterDefaults();
}

void SetupDialog::afterDefaults() {
  // This runs after OK and Cancel alike. The button that opened the inner dialog may have become
  // the default through auto-default, so OK is made the default again, and the focus goes to the
  // chosen date format instead of staying on that button.
  m_ok->setDefault(true);
  (m_usDates->isChecked() ? m_usDates : m_internationalDates)->setFocus();
}

void SetupDialog::expand() {
  m_expanded = true;
  m_codeSection->show();
  // The fields were hidden one by one in the constructor, so showing their section alone would
  // leave them hidden.
  for (QLineEdit* edit : m_codeEdits) edit->show();
  // Only the height grows, to the value measured before folding; the width stays as it is.
  setFixedSize(width(), m_fullHeight);
  // Unfolding happens once and is not undone. Disabling a button that has the focus makes Qt move
  // the focus on, so the first code field is given it afterwards.
  m_securityCodes->setEnabled(false);
  m_codeEdits[0]->setFocus();
  m_codeEdits[0]->selectAll();
}

void SetupDialog::accept() {
  // The code texts reach m_settings only here, so this loop has to come before the save.
  for (int i = 0; i < qb::kCodeListCount; ++i)
    m_settings.setCodeListText(kCodeFields[i].list, toStoredText(m_codeEdits[i]->text()));
  m_writeStatus = m_config.saveSettings(m_settings);
  // The dialog still closes with OK: what was typed cannot be kept anywhere else.
  reportConfigWriteFailure(this, m_config.path(), m_writeStatus);
  QDialog::accept();
}

// True means that the dialog was closed with OK, not that the file was written: after a failed
// write accept() reports the failure and still ends as Accepted.
bool runSetupDialog(qb::ConfigFile& config, qb::AccessLevel level, QWidget* parent) {
  SetupDialog dialog(config, level, parent);
  return DialogRunner::run(&dialog) == QDialog::Accepted;
}

}  // namespace qb::ui
