// SPDX-License-Identifier: GPL-3.0-or-later
// The window's report of an overflowing exponential: the engine's overflow
// sink shown as a critical box.
#pragma once

#include "engine/CarrierModel.h"

class QWidget;

namespace sc {

// The exponential's overflow report: an application-modal box captioned with
// ExecutableFileName(), text "exp: OVERFLOW error", critical icon, OK.
class TExpOverflowBox : public TExpOverflowSink {
public:
    // parent only places the box; it may be null.
    explicit TExpOverflowBox(QWidget* parent);
    // Shows the box and returns when the user dismisses it.
    void ExpOverflowed() override;

private:
    QWidget* parent_;
};

} // namespace sc
