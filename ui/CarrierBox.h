// SPDX-License-Identifier: GPL-3.0-or-later
// The window's question which density a measured-data file gives, asked when
// its header line does not say.
#pragma once

#include "analysis/MeasuredData.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace sc {

// Asks which density the file named fileName gives: the density chosen, or
// nullopt when cancelled.
using TCarrierRequest = std::function<std::optional<TCarrier>(const QString& fileName)>;

// Asks in an application-modal box over parent (captioned with its window
// title): buttons "電子密度 n", "正孔密度 p" and Cancel.
std::optional<TCarrier> AskCarrierInBox(QWidget* parent, const QString& fileName);

} // namespace sc
