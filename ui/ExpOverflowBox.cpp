// SPDX-License-Identifier: GPL-3.0-or-later
// The overflow box: the engine's report text in the platform's critical box.
#include "ui/ExpOverflowBox.h"

#include "engine/Errors.h"
#include "ui/platform/AppPlatform.h"

namespace sc {

TExpOverflowBox::TExpOverflowBox(QWidget* parent) : parent_(parent) {}

void TExpOverflowBox::ExpOverflowed()
{
    ShowCriticalBox(parent_, ExecutableFileName(),
                    QString::fromUtf8(ExpOverflowReportText.data(), qsizetype(ExpOverflowReportText.size())));
}

} // namespace sc
