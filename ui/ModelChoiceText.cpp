// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ModelChoiceText.h"

#include "base/NumberText.h"

#include <QStringList>

namespace sc {

namespace {

QString NumberText(double value) { return QString::fromStdString(FormatShortestNumber(value)); }

QString Trimmed(const std::string& text) { return QString::fromStdString(text).trimmed(); }

} // namespace

QString ModelTextFaultWords(const ModelTextError& error, const QString& field)
{
    const QString text = QString::fromStdString(error.Text());
    switch (error.Fault()) {
    case TModelTextFault::NotANumber: return QStringLiteral("%1 の '%2' は数値ではありません").arg(field, text);
    case TModelTextFault::Overflow:
        return QStringLiteral("%1 の '%2' は大きすぎます（浮動小数点数のオーバーフロー）").arg(field, text);
    case TModelTextFault::NotAbove0:
        return QStringLiteral("%1 の '%2' は 0 より大きい数値ではありません").arg(field, text);
    case TModelTextFault::Negative: return QStringLiteral("%1 の '%2' は 0 以上の数値ではありません").arg(field, text);
    }
    return QString::fromStdString(error.what());
}

bool IsSweepModelChoice(const TModelChoice& choice)
{
    TModelChoice model = choice;
    model.Temperatures = TTemperatureSteps{};
    return IsSweepChoice(model);
}

QString ModelChoiceSummary(const TModelChoice& choice)
{
    QStringList parts;
    parts << (choice.Statistics == TCarrierStatistics::FermiDirac ? QStringLiteral("フェルミ–ディラック統計")
                                                                  : QStringLiteral("ボルツマン統計"));
    if (choice.Gd != 1.0)
        parts << QStringLiteral("gd = %1").arg(NumberText(choice.Gd));
    if (choice.Ga != 1.0)
        parts << QStringLiteral("ga = %1").arg(NumberText(choice.Ga));
    if (!choice.ExtraDonors.empty())
        parts << QStringLiteral("追加ドナー %1 種").arg(choice.ExtraDonors.size());
    if (!choice.ExtraAcceptors.empty())
        parts << QStringLiteral("追加アクセプタ %1 種").arg(choice.ExtraAcceptors.size());
    return parts.join(QStringLiteral("、"));
}

QString GeneralRunLabel(const TModelChoice& choice, const TParameterTexts& texts)
{
    QStringList parts;
    parts << (choice.Statistics == TCarrierStatistics::FermiDirac ? QStringLiteral("FD") : QStringLiteral("MB"));
    if (choice.Gd != 1.0)
        parts << QStringLiteral("gd=%1").arg(NumberText(choice.Gd));
    if (choice.Ga != 1.0)
        parts << QStringLiteral("ga=%1").arg(NumberText(choice.Ga));
    if (!choice.ExtraDonors.empty())
        parts << QStringLiteral("+ドナー%1").arg(choice.ExtraDonors.size());
    if (!choice.ExtraAcceptors.empty())
        parts << QStringLiteral("+アクセプタ%1").arg(choice.ExtraAcceptors.size());
    parts << QStringLiteral("⊿Ed1=%1").arg(Trimmed(texts.DeltaEd1))
          << QStringLiteral("⊿Ea1=%1").arg(Trimmed(texts.DeltaEa1)) << QStringLiteral("Nd1=%1").arg(Trimmed(texts.Nd1))
          << QStringLiteral("Na1=%1").arg(Trimmed(texts.Na1));
    return parts.join(QLatin1Char(' '));
}

} // namespace sc
