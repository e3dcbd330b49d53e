// The run's progress bar: 0..1000, a continuous bar whose new position reaches
// the screen at once even while no events are processed.
#pragma once

#include <QProgressBar>

namespace sc {

class TProgressBar : public QProgressBar {
public:
    static constexpr int Maximum = 1000;

    // A bar at 0, range 0..Maximum, no text.
    explicit TProgressBar(QWidget* parent);
    // Sets the position and repaints synchronously when the drawn bar changes.
    void SetPosition(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FilledWidth(int position) const;
    int paintedWidth_ = -1;
};

} // namespace sc
