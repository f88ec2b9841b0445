#include "shell/placeholders.h"

#include "base/messages.h"
#include "base/ui/mainwindowapi.h"

#include <QLabel>
#include <QVBoxLayout>

TPlaceholderScreen::TPlaceholderScreen(TMainWindowApi *mainForm, const QString &title, int helpId, QWidget *parent,
                                       Actions actions)
    : TChildForm(mainForm, parent), title_(title), actions_(std::move(actions))
{
    // Passes the help id on to the base TChildForm.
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
    // Stretches above and below keep the heading, notice and area list centred vertically.
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(status_);
    areas_ = new QLabel(this);
    areas_->setObjectName(QStringLiteral("ChosenAreas"));
    areas_->setAlignment(Qt::AlignCenter);
    layout->addWidget(areas_);
    layout->addStretch();
}

void TPlaceholderScreen::notAvailable(const QString &what)
{
    // For example, "County information is not available on the Tax screen in this version yet."
    // when the title is "Tax".
    ShowInformation(Messages(), what + QStringLiteral(" is not available on the ") + title_
                    + QStringLiteral(" screen in this version yet."));
}

void TPlaceholderScreen::PrintScreen()
{
    // Without a print callback the command does nothing.
    if (actions_.print)
        actions_.print(this);
}

void TPlaceholderScreen::GetNewCity(int cityTag)
{
    if (!actions_.chooseArea) {
        // Tag 0 is the base city; any other tag is treated as the destination.
        notAvailable(cityTag == 0 ? QStringLiteral("Choosing the base city") : QStringLiteral("Choosing the destination city"));
        return;
    }
    const QString name = actions_.chooseArea(this, cityTag);
    // An empty name means the user cancelled, so the earlier choice and the labels stay as they
    // were.
    if (name.isEmpty())
        return;
    chosen_[cityTag == 0 ? 0 : 1] = name;
    const QString text = (cityTag == 0 ? QStringLiteral("Base: ") : QStringLiteral("Destination: ")) + name;
    if (mainForm())
        mainForm()->setStatusText(1, text);
    // The list is rebuilt from both slots, base first. A slot that has never been chosen adds no
    // line.
    QStringList lines;
    if (!chosen_[0].isEmpty())
        lines << QStringLiteral("Base City: ") + chosen_[0];
    if (!chosen_[1].isEmpty())
        lines << QStringLiteral("Destination City: ") + chosen_[1];
    areas_->setText(lines.join(QLatin1Char('\n')));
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
    // Only counts the calls, which updateCount reports; nothing on the screen changes.
    ++updates_;
}
