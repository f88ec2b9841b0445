#include "shell/placeholders.h"

#include "base/messages.h"

#include <QLabel>
#include <QVBoxLayout>

TPlaceholderScreen::TPlaceholderScreen(TMainWindowApi *mainForm, const QString &title, int helpId, QWidget *parent,
                                       Printer printer)
    : TChildForm(mainForm, parent), title_(title), printer_(std::move(printer))
{
    helpFileId = helpId;
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    status_ = new QLabel(QStringLiteral("This screen is being built and is not available in this version yet."), this);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(status_);
    layout->addStretch();
}

void TPlaceholderScreen::notAvailable(const QString &what)
{
    ShowInformation(what + QStringLiteral(" is not available on the ") + title_
                    + QStringLiteral(" screen in this version yet."));
}

void TPlaceholderScreen::PrintScreen()
{
    if (printer_)
        printer_(this);
}

void TPlaceholderScreen::GetNewCity(int cityTag)
{
    notAvailable(cityTag == 0 ? QStringLiteral("Choosing the base city") : QStringLiteral("Choosing the destination city"));
}

void TPlaceholderScreen::GetUsrDefAve()
{
    notAvailable(QStringLiteral("Choosing a user-defined average"));
}

void TPlaceholderScreen::ShowCounties()
{
    notAvailable(QStringLiteral("County information"));
}

void TPlaceholderScreen::GetTaxResidency()
{
    notAvailable(QStringLiteral("Choosing the tax residency"));
}

void TPlaceholderScreen::Update()
{
    ++updates_;
}
