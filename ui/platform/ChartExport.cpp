// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's context menu and what it exports: the picture as PNG,
// SVG or PDF (to the clipboard or a file chosen in the image file dialog) and
// the points of every run as tab-separated text.
#include "base/NumberText.h"
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartShared.h"
#include "ui/platform/NumberText.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <string>

namespace sc {

namespace {

// The image file dialog: one file type per TImageFormat, in its order.
const TFileDialogSettings ImageDialog = {
    QFileDialog::AcceptSave,
    {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("PDF 文書 (*.pdf)")},
    {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}};
constexpr int VectorDpi = 96;
constexpr double PointsPerInch = 72;

// Qt's own whole-file replacement: nothing is left of a write that fails.
void SaveFileWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TChartError(
            QStringLiteral("ファイル '%1' を書き込めません: %2").arg(fileName, file.errorString()).toStdString());
}

// Shortest text that reads back as the same double.
QString RoundTripText(double value, const QString& decimalSeparator)
{
    const std::string text = FormatShortestNumber(value);
    QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    s.replace(u'.', decimalSeparator);
    return s;
}

} // namespace

void TChart::UseOwnImageFiles()
{
    AskImageFileName = [this] { return RunFileDialog(window(), ImageDialog); };
    WriteImageFile = SaveFileWhole;
}

QMenu* TChart::ContextMenu()
{
    if (menu_)
        return menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ChartMenu"));
    const auto add = [this](const QString& text, const char* name, void (TChart::*command)()) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
        return action;
    };
    add(QStringLiteral("全体表示(&F)"), "FullView", &TChart::ShowFullView);
    menu_->addSeparator();
    add(QStringLiteral("画像をコピー(&C)"), "CopyImage", &TChart::CopyImage);
    add(QStringLiteral("画像を保存(&S)..."), "SaveImage", &TChart::SaveImageAs);
    menu_->addSeparator();
    add(QStringLiteral("点をタブ区切りでコピー(&P)"), "CopyPoints", &TChart::CopyPoints);
    return menu_;
}

void TChart::PopUpContextMenu(const QPoint& globalPos) { ContextMenu()->popup(globalPos); }

QByteArray TChart::ImageBytes(TImageFormat format)
{
    HideReadout();
    if (dirty_)
        Rebuild();
    const int width = Plot()->width(), height = Plot()->height();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    switch (format) {
    case TImageFormat::Png: ok = Plot()->toPixmap(width, height).save(&buffer, "PNG"); break;
    case TImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setResolution(VectorDpi);
        svg.setTitle(settings_.title);
        QCPPainter painter;
        ok = painter.begin(&svg);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            Plot()->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    case TImageFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(VectorDpi);
        pdf.setPageSize(QPageSize(QSizeF(width, height) * (PointsPerInch / VectorDpi), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(settings_.title);
        pdf.setCreator(QGuiApplication::applicationDisplayName());
        QCPPainter painter;
        ok = painter.begin(&pdf);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setWindow(0, 0, width, height);
            Plot()->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    }
    if (!ok || bytes.isEmpty())
        throw TChartError("画像を作成できません");
    return bytes;
}

void TChart::SaveImage(const QString& fileName)
{
    const qsizetype known = ImageDialog.defaultSuffixes.indexOf(QFileInfo(fileName).suffix().toLower());
    if (known < 0)
        throw TChartError(
            QStringLiteral("'%1' は画像の形式 (.png, .svg, .pdf) の名前ではありません").arg(fileName).toStdString());
    const QByteArray bytes = ImageBytes(TImageFormat(known));
    WriteImageFile(fileName, bytes);
}

void TChart::SaveImageAs()
{
    const std::optional<QString> fileName = AskImageFileName();
    if (fileName)
        SaveImage(*fileName);
}

void TChart::CopyImage()
{
    QImage image;
    image.loadFromData(ImageBytes(TImageFormat::Png), "PNG");
    QApplication::clipboard()->setImage(image);
}

void TChart::CopyPoints() { QApplication::clipboard()->setText(PointsText()); }

QString TChart::PointsText() const
{
    const QString separator = ChartDecimalSeparator(locale());
    QString text = QStringLiteral("run\tT [K]\t1000/T\t%1\n").arg(settings_.leftAxisTitle);
    for (int r = 0; r < series_.RunCount(); ++r) {
        const QString label = ChartRunName(series_.RunLabel(r), r);
        for (const TChartPoint& p : series_.Points())
            if (p.run == r)
                text += label + u'\t' + FormatGridNumber(1000.0 / p.x, separator) + u'\t' +
                        RoundTripText(p.x, separator) + u'\t' + RoundTripText(p.y, separator) + u'\n';
    }
    return text;
}

} // namespace sc
