// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress bar: 0..1000, a flat continuous bar whose new position
// reaches the screen at once even while no events are processed.
#pragma once

#include <QProgressBar>

namespace sc {

class TProgressBar : public QProgressBar {
public:
    static constexpr int Maximum = 1000;

    // A bar at 0, range 0..Maximum, no text.
    explicit TProgressBar(QWidget* parent);
    // Sets the position; when the drawn bar changes, repaints synchronously
    // just the strip between its old and new ends.
    void SetPosition(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect GrooveRect() const;
    int FilledWidth(int position) const;
    QRect StripBetween(int width1, int width2) const;

    int paintedWidth_ = 0; // filled width the screen shows
};

} // namespace sc
