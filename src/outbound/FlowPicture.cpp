/*
 * Paints the outbound flow panel's clickable pictures and the arrows between them with QPainter,
 * each drawing on its own 64-unit grid. FlowPicture::paintEvent first draws a focus or hover
 * backdrop. It then shifts the painter so the grid sits centred near the top, sets one shared
 * round-capped pen, and calls the draw helper chosen by the stored Drawing value. Finally it
 * restores the painter and writes the label below. The helpers rely on that pen already being set.
 * sizeHint reserves the same picture size, gap and label height that paintEvent lays out.
 */
#include "src/outbound/FlowPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

// Side of the square grid every draw helper works in; sizeHint and paintEvent both use it, so
// changing it without redrawing the helpers would clip them or leave empty space.
constexpr int kPictureSize = 64;
// Vertical space between the bottom of the grid and the top of the label text.
constexpr int kLabelGap = 6;

// The drawings, on a 64 × 64 grid.
void drawSapSystem(QPainter &p, const QPalette &palette)
{
    // A server with the blue SAP tag.
    p.setBrush(palette.color(QPalette::Base));
    p.drawRoundedRect(QRectF(14, 6, 36, 52), 4, 4);
    // Three rack lines, each inset 6 units from the sides of the 14–50 box.
    for (int y : {18, 30, 42})
        p.drawLine(QPointF(20, y), QPointF(44, y));
    p.setBrush(QColor(0x00, 0x70, 0xC0));
    // The tag is filled only, with no outline; turning the pen off here is undone by the restore
    // in paintEvent.
    p.setPen(Qt::NoPen);
    QPainterPath tag;
    tag.moveTo(30, 46);
    tag.lineTo(58, 46);
    tag.lineTo(50, 60);
    tag.lineTo(30, 60);
    tag.closeSubpath();
    p.drawPath(tag);
}

// A cylinder: a filled body, the top ellipse over it, and two front rims.
void drawDatabase(QPainter &p, const QPalette &palette)
{
    p.setBrush(palette.color(QPalette::Base));
    QPainterPath body;
    body.moveTo(12, 14);
    body.lineTo(12, 50);
    // QPainterPath angles are in degrees: from 180° sweeping 180° traces the lower half of the
    // bottom rim, from (12,50) to (52,50), joining the two straight sides.
    body.arcTo(QRectF(12, 42, 40, 16), 180, 180);
    body.lineTo(52, 14);
    p.drawPath(body);
    // Drawn after the body so it covers the body's open top; its rect 6..22 centres it at y 14,
    // where the sides begin.
    p.drawEllipse(QRectF(12, 6, 40, 16));
    p.setBrush(Qt::NoBrush);
    for (int y : {26, 38})
        p.drawArc(QRectF(12, y - 8, 40, 16), 180 * 16, 180 * 16);
}

void drawStructure(QPainter &p, const QPalette &palette)
{
    // A table of fields: a header row and three lines.
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(QRectF(8, 10, 48, 44));
    p.setBrush(palette.color(QPalette::Highlight));
    p.drawRect(QRectF(8, 10, 48, 11));
    // The lines at 32 and 43 split the 21–54 body into three rows of 11 units.
    for (int y : {32, 43})
        p.drawLine(QPointF(8, y), QPointF(56, y));
    // The column divider starts at the header's bottom, so the header row stays whole.
    p.drawLine(QPointF(26, 21), QPointF(26, 54));
}

void drawTransform(QPainter &p, const QPalette &palette)
{
    // Two arrows turning into each other.
    p.setBrush(Qt::NoBrush);
    // In sixteenths of a degree: 30° to 180° and 210° to 360°. This leaves a 30° gap at the upper
    // right and one at the lower left, where the two heads are drawn.
    p.drawArc(QRectF(12, 12, 40, 40), 30 * 16, 150 * 16);
    p.drawArc(QRectF(12, 12, 40, 40), 210 * 16, 150 * 16);
    p.setBrush(palette.color(QPalette::Text));
    QPainterPath head1;
    head1.moveTo(44, 12);
    head1.lineTo(54, 22);
    head1.lineTo(42, 24);
    head1.closeSubpath();
    QPainterPath head2;
    head2.moveTo(20, 52);
    head2.lineTo(10, 42);
    head2.lineTo(22, 40);
    head2.closeSubpath();
    p.drawPath(head1);
    p.drawPath(head2);
}

void drawServices(QPainter &p, const QPalette &palette)
{
    // A cloud.
    p.setBrush(palette.color(QPalette::Base));
    // One outline: the puffs and the base united, no inner lines.
    const auto shape = [](const QRectF &r, bool ellipse) {
        QPainterPath part;
        if (ellipse)
            part.addEllipse(r);
        else
            part.addRect(r);
        return part;
    };
    // The side puffs end at y 48, the same as the base rectangle, which gives the cloud a flat
    // underside.
    const QPainterPath cloud = shape(QRectF(8, 26, 22, 22), true)
                                   .united(shape(QRectF(20, 14, 28, 28), true))
                                   .united(shape(QRectF(36, 26, 22, 22), true))
                                   .united(shape(QRectF(19, 34, 28, 14), false));
    p.drawPath(cloud);
}

} // namespace

// The label is stored as the button text, which sizeHint measures and paintEvent draws.
// StrongFocus lets Tab reach the picture so the focus backdrop can show.
FlowPicture::FlowPicture(Drawing drawing, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_drawing(drawing)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize FlowPicture::sizeHint() const
{
    const QFontMetrics fm(font());
    // The width is the wider of the grid and the label, plus 12; a 100-wide label gives 112. The
    // height is 64 + 6 + one text line + 8.
    return {qMax(kPictureSize, fm.horizontalAdvance(text())) + 12,
            kPictureSize + kLabelGap + fm.height() + 8};
}

void FlowPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // Focus and hover share one light backdrop, drawn first so the drawing lies on top.
    if (hasFocus() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::Highlight).lighter(170));
        p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
    }
    p.save();
    // Centres the grid with 4 units above it; on a 112-wide button the grid starts at x 24.
    p.translate((width() - kPictureSize) / 2.0, 4);
    QPen pen(isEnabled() ? pal.color(QPalette::Text) : pal.color(QPalette::Disabled, QPalette::Text), 2.5);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The half opacity falls between save and restore, so it fades only the drawing, not the
    // backdrop or the label.
    if (!isEnabled())
        p.setOpacity(0.5);
    switch (m_drawing) {
    case Drawing::SapSystem:
        drawSapSystem(p, pal);
        break;
    case Drawing::Database:
        drawDatabase(p, pal);
        break;
    case Drawing::Structure:
        drawStructure(p, pal);
        break;
    case Drawing::Transform:
        drawTransform(p, pal);
        break;
    case Drawing::Services:
        drawServices(p, pal);
        break;
    }
    p.restore();
    // Uses the window text colour of the active or disabled group; the text area starts at y 70,
    // below the grid and the gap.
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(0, kPictureSize + kLabelGap, width(), height() - kPictureSize - kLabelGap),
               Qt::AlignHCenter | Qt::AlignTop, text());
}

FlowArrow::FlowArrow(QWidget *parent)
    : QWidget(parent)
{
}

QSize FlowArrow::sizeHint() const
{
    return {48, 24};
}

void FlowArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    const qreal y = height() / 2.0;
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops at width−14, inside the head whose base is at width−16, so its round cap is
    // hidden under the head. On a 48-wide arrow the shaft runs 4–34 and the head 32–44.
    p.drawLine(QPointF(4, y), QPointF(width() - 14, y));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath head;
    head.moveTo(width() - 4, y);
    head.lineTo(width() - 16, y - 8);
    head.lineTo(width() - 16, y + 8);
    head.closeSubpath();
    p.drawPath(head);
}

} // namespace kivo
