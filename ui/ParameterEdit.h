// SPDX-License-Identifier: GPL-3.0-or-later
// A parameter box that keeps a number's whole text but, while the user is
// not editing it and the text is wider than the box, shows it elided in the
// middle ("2.27151…e+15"), so that both the leading digits and the exponent
// are read; START and the fit read the whole text.
#pragma once

#include <QLineEdit>
#include <QString>

namespace sc {

class TParameterEdit : public QLineEdit {
public:
    explicit TParameterEdit(QWidget* parent = nullptr);

    // What the box shows while it has no focus: the text itself when it
    // fits the box, else the text elided in the middle to the box's room.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRoom() const;
};

} // namespace sc
