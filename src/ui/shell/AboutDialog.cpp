/*
 * Stacks the icon, name, version, credit lines and an OK button in one centred column and locks
 * the window to the size that column needs. All of it happens in the constructor, and OK closes
 * the dialog through accept().
 */
#include "ui/shell/AboutDialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/Logo.h"
#include "ui/shell/Resources.h"

namespace qb::ui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  // The icon is read from a ":/" resource path further down, so the resources have to be in place
  // first or the pixmap comes out empty.
  ensureResources();
  setObjectName(QStringLiteral("ABOUT"));
  setWindowTitle(QStringLiteral("About"));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(QIcon(QStringLiteral(":/icons/quillbase.png")).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);

  // The label gets the dialog as parent, which deletes it; the caller only has to place it in the
  // layout.
  auto centred = [this](const QString& text, const QString& name, bool bold) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    if (bold) {
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
    }
    return label;
  };

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id1"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addWidget(icon);
  layout->addWidget(centred(QStringLiteral("Quillbase for Linux"), QStringLiteral("aboutName"), true));
  layout->addWidget(centred(QStringLiteral("Version 1.0"), QStringLiteral("aboutVersion"), false));
  layout->addSpacing(8);
  layout->addWidget(centred(logoCreditLine(1), QStringLiteral("aboutCredit1"), false));
  layout->addWidget(centred(logoCreditLine(2), QStringLiteral("aboutCredit2"), false));
  layout->addWidget(centred(QStringLiteral("Built with Qt %1").arg(QString::fromLatin1(qVersion())),
                            QStringLiteral("aboutCredit3"), false));
  layout->addSpacing(8);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Must stay last: sizeHint() covers only what the layout already holds, and the user cannot
  // enlarge a fixed window to reach clipped lines.
  setFixedSize(sizeHint());
}

}  // namespace qb::ui
