#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "core/platform/Clock.h"

class QPlainTextEdit;
class QPushButton;

namespace qb::ui {

// EXTENDED: the long text of one Extended field in a multi-line editor (101) of at most
// kTextLimit stored characters, with "&Field" (102, the previous record's text of the field),
// "&Date" (103) and "&Time" (104) inserted at the caret, "Re&store" (105, the stored text
// again), "&Help..." (1000), OK and Cancel. After every button OK is the default again and the
// editor has the focus back.
//
// Texts are stored text (code page 437) with CR LF line ends; the editor shows them as Unicode
// with plain line feeds, and a line end counts two characters against the limit as it will on
// disk.
class ExtendedDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 10;
  static constexpr int kTextLimit = 1260;

  // `previousText`: the previous record's text of the field, nothing when there is no previous
  // record (102 is disabled then).
  ExtendedDialog(const QString& fieldName, const std::string& text, std::optional<std::string> previousText,
                 std::string storedText, bool internationalDates, const Clock& clock = systemClock(),
                 QWidget* parent = nullptr);

  // The editor's text in stored form.
  std::string text() const;
  // Whether the text differs from the one the dialog started with.
  bool changed() const;

 public slots:
  void accept() override;

 signals:
  void helpRequested(int topic);

 private:
  void showText(const std::string& stored);
  void insertAtCaret(const std::string& stored);
  void backToEditor();
  void keepWithinLimit();

  QPlainTextEdit* m_edit = nullptr;
  QPushButton* m_ok = nullptr;
  std::string m_initial;
  std::optional<std::string> m_previous;
  std::string m_stored;
  bool m_internationalDates = false;
  const Clock& m_clock;
  bool m_limiting = false;
};

// Runs EXTENDED through the DialogRunner for the field `fieldName`: the new text (stored form)
// after OK with a changed text; nothing after Cancel or OK with the text unchanged.
std::optional<std::string> runExtendedDialog(QWidget* parent, const QString& fieldName,
                                             const std::string& text, std::optional<std::string> previousText,
                                             const std::string& storedText, bool internationalDates,
                                             const Clock& clock = systemClock());

// Stored long text (CP437, CR LF) as the editor shows it, and back.
QString longTextForEditor(const std::string& stored);
std::string longTextFromEditor(const QString& shown);

}  // namespace qb::ui
