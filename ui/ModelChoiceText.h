// SPDX-License-Identifier: GPL-3.0-or-later
// The window's words for the model beyond the four parameters: a refused
// model text, the summary the status bar and the fit dialog show, and the
// charts' name of a general-model run.
#pragma once

#include "analysis/GeneralSweep.h"
#include "analysis/ModelTexts.h"
#include "engine/Sweep.h"

#include <QString>

namespace sc {

// The error box's text for a refused model text in the field the window
// names field ("縮退因子 gd の '0' は 0 より大きい数値ではありません").
QString ModelTextFaultWords(const ModelTextError& error, const QString& field);

// The choice in words ("フェルミ–ディラック統計、gd = 2、追加ドナー 1 種"); the
// statistics alone for the sweep's model.
QString ModelChoiceSummary(const TModelChoice& choice);

// The charts' name of a general-model run: the statistics' short name (MB or
// FD), the factors and further species away from their defaults, then the
// four parameter texts as typed ("FD gd=2 ⊿Ed1=45 ⊿Ea1=45 Nd1=1e18 Na1=1e10").
QString GeneralRunLabel(const TModelChoice& choice, const TParameterTexts& texts);

} // namespace sc
