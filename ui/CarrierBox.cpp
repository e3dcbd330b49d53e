// SPDX-License-Identifier: GPL-3.0-or-later
// The density question as a message box with a button for each density.
#include "ui/CarrierBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace sc {

std::optional<TCarrier> AskCarrierInBox(QWidget* parent, const QString& fileName)
{
    QMessageBox box(QMessageBox::Question, parent ? parent->windowTitle() : QString(),
                    QStringLiteral("「%1」の値は電子密度と正孔密度のどちらですか？\n"
                                   "(ファイルの見出し行に n か p と書いておくと、尋ねずに読みます。"
                                   "見出しは # で始まるコメントでもかまいません)")
                        .arg(fileName),
                    QMessageBox::Cancel, parent);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* electrons = box.addButton(QStringLiteral("電子密度 n(&N)"), QMessageBox::AcceptRole);
    QPushButton* holes = box.addButton(QStringLiteral("正孔密度 p(&P)"), QMessageBox::AcceptRole);
    box.setDefaultButton(electrons);
    box.exec();
    if (box.clickedButton() == electrons)
        return TCarrier::Electrons;
    if (box.clickedButton() == holes)
        return TCarrier::Holes;
    return std::nullopt;
}

} // namespace sc
